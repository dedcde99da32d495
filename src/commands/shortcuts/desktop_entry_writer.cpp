/*
 * Builds the text of a desktop entry. A program path in an Exec key passes through two layers,
 * argument quoting and then value escaping, while other paths need the second alone.
 */
#include "commands/shortcuts/desktop_entry_writer.h"

namespace quenlark::commands {

std::string desktop_exec_argument(std::string_view program) {
    std::string quoted = "\"";
    for (char c : program) {
        // The path a$b% becomes "a\$b%%" with its quotes; value escaping later doubles that
        // backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string desktop_string_value(std::string_view text) {
    std::string value;
    for (char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            case ' ':
                // Only a space at the very start is escaped, so two leading spaces become "\s" and
                // a plain space.
                value += value.empty() ? "\\s" : " ";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string desktop_entry_text(std::string_view program, std::string_view work_dir,
                               std::optional<std::string_view> uninstaller) {
    std::string text = "[Desktop Entry]\nType=Application\nName=Quenlark\n";
    if (uninstaller) text += "TryExec=" + desktop_string_value(program) + "\n";
    text += "Exec=" + desktop_string_value(desktop_exec_argument(program)) + "\n";
    text += "Path=" + desktop_string_value(work_dir) + "\n";
    text += "Terminal=false\n";
    if (!uninstaller) return text;
    // Actions must precede the new group header, since keys belong to the group above them.
    text += "Actions=uninstall;\n\n[Desktop Action uninstall]\nName=Uninstall Quenlark\n";
    text += "Name[zh_CN]=\u5378\u8f7d Quenlark\n";
    // The option is added after the closing quote, so it is an argument of its own.
    return text + "Exec=" + desktop_string_value(desktop_exec_argument(*uninstaller)) +
           " --uninstall\n";
}

}  // namespace quenlark::commands

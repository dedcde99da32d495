/*
 * Builds the same shortcut script in two languages from three paths, each quoted for the language
 * before it is placed between the literal's quotes. The executable serves as both target and icon.
 */
#include "commands/shortcuts/shortcut_scripts.h"

#include "commands/shortcuts/shortcut_quoting.h"

namespace quenlark::commands {

std::string powershell_command(const ShortcutTexts& texts) {
    std::string link = powershell_quoted(texts.link);
    std::string executable = powershell_quoted(texts.executable);
    std::string work_dir = powershell_quoted(texts.work_dir);
    // A single-quoted PowerShell literal expands neither $ nor backticks, so only quotes in the
    // paths need doubling.
    return "$ws = New-Object -ComObject WScript.Shell; $sc = $ws.CreateShortcut('" + link +
           "'); $sc.TargetPath = '" + executable + "'; $sc.WorkingDirectory = '" + work_dir +
           "'; $sc.IconLocation = '" + executable + "'; $sc.Save()";
}

std::string vbscript_text(const ShortcutTexts& texts) {
    std::string executable = vbscript_quoted(texts.executable);
    const std::string lines[] = {
        R"(Set ws = CreateObject("WScript.Shell"))",
        R"(Set sc = ws.CreateShortcut(")" + vbscript_quoted(texts.link) + R"("))",
        R"(sc.TargetPath = ")" + executable + R"(")",
        R"(sc.WorkingDirectory = ")" + vbscript_quoted(texts.work_dir) + R"(")",
        R"(sc.IconLocation = ")" + executable + R"(")",
        "sc.Save",
    };
    std::string text;
    // The text is empty only before the first line, so line feeds fall between lines and none
    // follows the last.
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace quenlark::commands

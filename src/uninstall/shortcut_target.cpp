/*
 * Decides by searching a shortcut file's raw bytes for the program's path, in the form that the
 * kind of file stores it, without parsing the file.
 */
#include "uninstall/shortcut_target.h"

#include <string>

#include "commands/shortcuts/desktop_entry_writer.h"
#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quenlark::uninstall {
namespace {

// Low byte first, as the link file stores it: "A" (U+0041) becomes the bytes 41 00.
std::string utf16le_bytes(const std::string& text) {
    std::string bytes;
    for (char16_t unit : platform::utf8_to_utf16(text)) {
        bytes += static_cast<char>(unit & 0xff);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

bool shortcut_starts(const std::filesystem::path& shortcut,
                     const std::filesystem::path& executable) {
    std::string bytes = platform::read_regular_file(shortcut).value_or("");
    // A missing or unreadable file also arrives here as empty, and so counts as not starting the
    // program.
    if (bytes.empty()) return false;
    std::string program = platform::path_text(executable);
    if (shortcut.extension() == ".desktop") {
        // The newlines on both sides make the whole line match: an Exec line with further
        // arguments gives false.
        std::string exec =
            "\nExec=" + commands::desktop_string_value(commands::desktop_exec_argument(program)) +
            "\n";
        return bytes.find(exec) != std::string::npos;
    }
    // A Shell Link ends each stored path with a NUL, so a longer path does not match.
    return bytes.find(utf16le_bytes(program) + std::string(2, '\0')) != std::string::npos ||
           bytes.find(program + '\0') != std::string::npos;
}

}  // namespace quenlark::uninstall

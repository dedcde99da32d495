#pragma once
// Freedesktop desktop entries (Desktop Entry Specification 1.5) that start one program.

#include <optional>
#include <string>
#include <string_view>

namespace quenlark::commands {

// The program path as one argument of an Exec key: double-quoted with the characters that
// are special inside the quotes escaped and "%" doubled, before the value escaping.
std::string desktop_exec_argument(std::string_view program);

// A value of type string with its escapes ("\\", "\n", "\t", "\r", a leading "\s").
std::string desktop_string_value(std::string_view text);

// The entry for "Quenlark": starts `program` with no arguments in `work_dir`, no terminal.
// With an `uninstaller`, the entry hides itself once the program is gone (TryExec) and offers
// an "Uninstall Quenlark" action that starts the uninstaller.
std::string desktop_entry_text(std::string_view program, std::string_view work_dir,
                               std::optional<std::string_view> uninstaller = std::nullopt);

}  // namespace quenlark::commands

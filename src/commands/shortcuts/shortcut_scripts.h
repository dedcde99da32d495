#pragma once
// The script texts of the PowerShell and VBScript methods, each path inside a literal of
// the script's own language.

#include <string>
#include <string_view>

namespace quenlark::commands {

struct ShortcutTexts {
    std::string link;
    std::string executable;
    std::string work_dir;
};

// One line, no line break: creates the shortcut through the WScript.Shell object.
std::string powershell_command(const ShortcutTexts& texts);

// Six lines joined by line feeds, no line break after the last.
std::string vbscript_text(const ShortcutTexts& texts);

}  // namespace quenlark::commands

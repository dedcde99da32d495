/*
 * Builds the text of two scripts that create the same shortcut through WScript.Shell: target,
 * working directory and the executable's own icon. Nothing is run or written here.
 */
#include "commands/shortcut_scripts.h"

#include "commands/shortcut_quoting.h"

namespace quenlark::commands {

std::string powershell_command(const ShortcutTexts& texts) {
    std::string link = powershell_quoted(texts.link);
    std::string executable = powershell_quoted(texts.executable);
    std::string work_dir = powershell_quoted(texts.work_dir);
    // The paths stand in single quotes, where PowerShell expands no "$". Semicolons keep it all in
    // one -Command argument.
    return "$ws = New-Object -ComObject WScript.Shell; $sc = $ws.CreateShortcut('" + link +
           "'); $sc.TargetPath = '" + executable + "'; $sc.WorkingDirectory = '" + work_dir +
           "'; $sc.IconLocation = '" + executable + "'; $sc.Save()";
}

std::string vbscript_text(const ShortcutTexts& texts) {
    std::string executable = vbscript_quoted(texts.executable);
    // VBScript strings use double quotes, hence the separate quoting function, and line breaks end
    // its statements.
    return "Set ws = CreateObject(\"WScript.Shell\")\n"
           "Set sc = ws.CreateShortcut(\"" + vbscript_quoted(texts.link) + "\")\n"
           "sc.TargetPath = \"" + executable + "\"\n"
           "sc.WorkingDirectory = \"" + vbscript_quoted(texts.work_dir) + "\"\n"
           "sc.IconLocation = \"" + executable + "\"\n"
           "sc.Save";
}

}  // namespace quenlark::commands

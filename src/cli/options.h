#pragma once
// The installer's command line. Without options it opens the wizard; the options serve
// scripts and package managers (a quiet install) and the app list (the uninstaller).

#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::cli {

// FinishUninstall is the uninstaller's own copy, which removes what the uninstaller could not
// remove while it ran.
enum class RunMode { Window, QuietInstall, UninstallWindow, QuietUninstall, FinishUninstall };

struct Options {
    RunMode mode = RunMode::Window;
    std::string drive = "C:";
    std::string language = "en";
    bool desktop_shortcut = true;
    bool start_menu_shortcut = true;
    std::string finish_dir;  // with FinishUninstall: the installation to finish
    std::string after;       // with FinishUninstall: the uninstaller process to wait for
};

// The arguments after the program name. Fails with one line naming what is wrong.
Result<Options> parse_options(const std::vector<std::string>& args);

// The options and what each does, for a bad option's message.
std::string usage_text();

}  // namespace quenlark::cli

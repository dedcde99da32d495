#pragma once
// The installer's command line. Without options it opens the wizard; the options serve
// scripts and package managers (a quiet install) and the app list (the uninstaller).

#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::cli {

// FinishUninstall is the uninstaller's own copy, which removes what the uninstaller could not
// remove while it ran. Help and Version only print and end.
enum class RunMode {
    Window,
    QuietInstall,
    UninstallWindow,
    QuietUninstall,
    FinishUninstall,
    Help,
    Version
};

struct Options {
    RunMode mode = RunMode::Window;
    std::string drive = "C:";
    std::string language = "en";
    bool desktop_shortcut = true;
    bool start_menu_shortcut = true;
    std::string finish_dir;  // with FinishUninstall: the installation to finish
    std::string after;       // with FinishUninstall: the uninstaller process to wait for
    std::string log_file;    // --log: this run's log there instead of the log folder
};

// How the system's own programs are asked for help: "/?" counts too on Windows.
struct Conventions {
    bool slash_help = false;
};

// The arguments after the program name. Fails with one line naming what is wrong. A request
// for help or the version wins over every other argument, as scripts expect.
Result<Options> parse_options(const std::vector<std::string>& args, Conventions conventions = {});

// Every option and what it does, then the exit statuses; for --help and a bad option's message.
std::string usage_text(Conventions conventions = {});

// The product, the installer's version and the build's download hosts, for --version.
std::string version_text();

}  // namespace quenlark::cli

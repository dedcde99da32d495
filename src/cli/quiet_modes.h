#pragma once
// The installer without a window, for scripts and package managers.

#include "cli/exit_status.h"
#include "cli/options.h"
#include "commands/shortcuts/shortcut_routine.h"
#include "install/install_app.h"

namespace quenlark::cli {

// The same installation and shortcuts as the wizard's, with progress lines on standard
// output and the failure's message on standard error; the application is not started.
ExitStatus quiet_install(const Options& options, install::InstallServices& services,
                         const commands::ShortcutServices& shortcut_services);

// Removes the installation the running uninstaller belongs to; one line on standard error
// when something resists (status Failed), and one per recorded item left alone on purpose.
ExitStatus quiet_uninstall();

// The uninstaller's copy: once the uninstaller has ended, removes its file, record and folder
// and the app list entry, then has its own temporary folder removed.
ExitStatus finish_uninstall(const Options& options);

}  // namespace quenlark::cli

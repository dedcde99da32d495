#pragma once
// create_shortcuts: the desktop and menu shortcuts to the installed application.

#include <string>

#include "commands/shortcuts/shortcut_routine.h"
#include "platform/result.h"

namespace quenlark::commands {

// Makes the shortcuts asked for. A shortcut that cannot be made is only a warning, written
// as one line to the standard error stream; the call fails only when the executable is
// missing from `install_path`.
Result<void> create_shortcuts(const std::string& install_path, bool create_desktop,
                              bool create_start_menu, const ShortcutServices& services);

}  // namespace quenlark::commands

#pragma once

#include "commands/shortcuts/shortcut_routine.h"
#include "shell/bridge/command.h"

namespace quenlark {

// "create_shortcuts": installPath (text), createDesktop and createStartMenu (booleans); runs
// on the main thread and answers null, or rejects when the executable is missing.
shell::Command shortcuts_command();
shell::Command shortcuts_command(commands::ShortcutServices services);

}  // namespace quenlark

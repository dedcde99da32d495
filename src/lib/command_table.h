#pragma once

#include "shell/command.h"

namespace quenlark {

// The application commands the installer's page may call. Holds only commands that exist;
// the uninstall command is not among them.
shell::CommandTable application_commands();

// The uninstaller's page calls the uninstall command and nothing else.
shell::CommandTable uninstall_commands();

}  // namespace quenlark

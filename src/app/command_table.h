#pragma once

#include "shell/bridge/command.h"

namespace quenlark {

// The application commands the page may call. Holds only commands that exist.
shell::CommandTable application_commands();

}  // namespace quenlark

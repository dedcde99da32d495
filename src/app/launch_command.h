#pragma once

#include "shell/bridge/command.h"

namespace quenlark {

// "launch_app": installPath (text); runs on the main thread, starts the installed
// application detached and answers null, or rejects with the reason.
shell::Command launch_command();

}  // namespace quenlark

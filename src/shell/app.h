#pragma once
// The shell's one entry point, the same for every window toolkit: opens the window with its
// web view and runs the event loop until the window closes. Each toolkit folder
// (`shell/gtk/`, …) implements it; CMake builds the one for the target platform.

#include "platform/result.h"
#include "shell/app_context.h"

namespace quenlark::shell {

// Comes back when the window has closed; fails when the window cannot be set up.
Result<void> run_app(AppContext context);

}  // namespace quenlark::shell

#pragma once
// Opens the one window with its web view and runs the event loop until the window closes.

#include "platform/result.h"
#include "shell/app_context.h"

namespace quenlark::shell {

// Comes back when the window has closed; fails when the window cannot be set up.
Result<void> run_app(AppContext context);

}  // namespace quenlark::shell

#pragma once
// launch_app: starts the installed application and lets it go.

#include <string>

#include "platform/result.h"

namespace quenlark::commands {

// Starts the executable found in `install_path` detached, with no arguments, in our own
// current directory and environment.
Result<void> launch_app(const std::string& install_path);

}  // namespace quenlark::commands

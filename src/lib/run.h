#pragma once

namespace quenlark {

// Builds the application context, attaches the commands and runs the window until it
// closes. Does not return while the window is open; a failure to start is fatal.
[[noreturn]] void run();

}  // namespace quenlark

#pragma once
// Stops running copies of a program before its files are replaced.

#include <string_view>

namespace quenlark::platform {

// Forcibly ends every process of the current user whose executable file is named
// `executable_name`. Best effort: failures are ignored, other users' processes untouched.
void stop_processes_named(std::string_view executable_name);

}  // namespace quenlark::platform

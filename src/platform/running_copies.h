#pragma once
// Stops running copies of a program before its files are replaced or removed.

#include <filesystem>
#include <string_view>

namespace quenlark::platform {

// Forcibly ends every process of the current user whose executable file is named
// `executable_name`. Best effort: failures are ignored, other users' processes untouched.
void stop_processes_named(std::string_view executable_name);

// Forcibly ends every process of the current user (on Windows: of this session) whose
// executable lies inside `folder`, and waits a moment for each to end. The process ended is
// the very one whose executable was examined, never a later one given the same number. Best
// effort: failures are ignored; the running program itself is spared.
void stop_processes_in(const std::filesystem::path& folder);

}  // namespace quenlark::platform

#pragma once
// The shortcut log: one time-stamped line per step of every shortcut attempt, appended to a
// file that is never truncated, and echoed to the standard error stream.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quenlark::commands {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// "HH:MM:SS", the UTC time of day of `now`; a time before 1970 gives "00:00:00".
std::string log_time_stamp(std::chrono::system_clock::time_point now);

// Writes "[HH:MM:SS] message" to the standard error stream and appends it to `log_file`.
// Never fails: a file that cannot be written (or an empty path, meaning there is no usable
// log file) and a closed standard error stream are ignored.
void write_shortcut_log(const std::filesystem::path& log_file, std::string_view message,
                        const Clock& clock);

}  // namespace quenlark::commands

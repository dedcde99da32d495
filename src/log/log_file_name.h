#pragma once
// The names of the logs in the log folder, which sort by the run's start and are unique per
// run, and the removal of the oldest.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlark::log {

inline constexpr std::size_t kKeptLogs = 10;

// "20261218T110512Z": the time in UTC to the second, in an order that sorts.
std::string utc_stamp(std::chrono::system_clock::time_point time);

// "<kind>-20261218T110512Z-4242.log": the start in UTC, then the process id.
std::string log_file_name(std::string_view kind, std::chrono::system_clock::time_point start,
                          unsigned long process_id);

// Whether a name is one `log_file_name` makes, of any kind; gives the part that sorts by
// time ("20261218T110512Z-4242"), or empty text for another name.
std::string log_name_order(std::string_view name);

// Removes the regular files of `folder` named as our logs, oldest first, until `keep` are
// left; links and anything else are left alone. `own` (the running log) is never removed.
// Failures are ignored.
void remove_old_logs(const std::filesystem::path& folder, const std::filesystem::path& own,
                     std::size_t keep = kKeptLogs);

}  // namespace quenlark::log

#pragma once
// The run's log: one file per run, one line per event with the seconds since the log opened.
// Process-wide and silent until opened; any thread may write. A log that cannot be written
// changes nothing else: every call still returns normally.
//
//   log::open({}, "install");
//   log::event("request https://host/... -> 200");

#include <filesystem>
#include <optional>
#include <string_view>

namespace quenlark::log {

// The folder of the logs ($XDG_STATE_HOME/quenlark, %LOCALAPPDATA%\Quenlark\Logs); none when
// the system names none.
std::optional<std::filesystem::path> folder();

// Opens the run's log: `file` when it is not empty (created or emptied), else a new file in
// `folder()` named by `kind` and the start time (see log_file_name.h), whose older logs beyond
// the newest ten are then removed. Gives the log's path; none when it cannot be written, and
// the log then stays silent. While a log is open, another call changes nothing.
std::optional<std::filesystem::path> open(const std::filesystem::path& file, std::string_view kind);

// One line, "[seconds] text", with the user-info of every URL in it taken out.
void event(std::string_view text);

// The open log's file; none before `open`, after `close`, or when it could not be written.
std::optional<std::filesystem::path> path();

// No more lines after this (the uninstaller closes the log before it removes the folder);
// `open` may open another.
void close();

}  // namespace quenlark::log

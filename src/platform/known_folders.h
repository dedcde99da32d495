#pragma once
// The user's folders that receive shortcuts, each with its fallbacks already applied.

#include <filesystem>
#include <optional>

namespace quenlark::platform {

// The user's desktop as the user's directory settings name it, else the home directory's
// "Desktop"; none when neither can be known.
std::optional<std::filesystem::path> desktop_folder();

// The folder of the user's own application menu entries; none when it cannot be known.
std::optional<std::filesystem::path> start_menu_folder();

// The folder of the install logs: $XDG_STATE_HOME/quenlark (default ~/.local/state/quenlark)
// on Linux, %LOCALAPPDATA%\Quenlark\Logs on Windows; none when it cannot be known.
std::optional<std::filesystem::path> log_folder();

}  // namespace quenlark::platform

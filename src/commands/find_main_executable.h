#pragma once
// Finding the installed application's executable in an install directory.

#include <filesystem>
#include <optional>

namespace quenlark::commands {

inline constexpr const char* kMainExecutableName = "quenlark-desktop.exe";

// `dir`/quenlark-desktop.exe when it exists, else the first immediate entry E (in listing
// order, files and directories alike) for which E/quenlark-desktop.exe exists. None when
// neither, or when `dir` cannot be listed.
std::optional<std::filesystem::path> find_main_executable(const std::filesystem::path& dir);

}  // namespace quenlark::commands

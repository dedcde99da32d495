#pragma once
// Finding the installed application's executable in an install directory. The one search,
// used by the shortcut and launch commands and by the extraction step of an installation.

#include <filesystem>
#include <optional>
#include <string>

#include "app_layout/app_layout.h"
#include "platform/result.h"

namespace quenlark::app_layout {

// `dir`/quenlark-desktop.exe when it exists, else the first immediate entry E (in listing
// order, files and directories alike) for which E/quenlark-desktop.exe exists; none when
// neither. Fails with the cause when `dir` cannot be listed.
Result<std::optional<std::filesystem::path>> search_main_executable(
    const std::filesystem::path& dir);

// The same search where a directory that cannot be listed simply holds nothing.
std::optional<std::filesystem::path> find_main_executable(const std::filesystem::path& dir);

// "Cannot find quenlark-desktop.exe in " and the install path.
std::string missing_executable_message(const std::string& install_path);

}  // namespace quenlark::app_layout

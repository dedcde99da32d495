#pragma once
// The system's list of installed applications, where the user finds an installation and
// removes it. Windows keeps one per-user uninstall key per installation; Linux has no such
// list (the start-menu entry's uninstall action stands in for it), so there it does nothing.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/result.h"

namespace quenlark::platform {

struct AppListEntry {
    std::filesystem::path install_dir;
    std::filesystem::path executable;   // shown as the entry's icon
    std::filesystem::path uninstaller;  // started with the uninstall options
    std::string version;
    std::uint64_t size_bytes = 0;  // what the installation holds on disk
};

// Writes the entry of `entry.install_dir`, replacing one an earlier install there wrote.
Result<void> write_app_list_entry(const AppListEntry& entry);

// Removes the entry of the installation in `install_dir`; one that is not there is no failure.
Result<void> remove_app_list_entry(const std::filesystem::path& install_dir);

}  // namespace quenlark::platform

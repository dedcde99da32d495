#pragma once
// How the drive letters map onto this machine: C: is the home directory; D: to Z: are the
// mount points a user would pick to install on, in the order of the mount table.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/drive_table.h"
#include "platform/linux/mount_table.h"

namespace quenlark::platform {

// True when the path is a directory the user may write to.
using MountPointProbe = std::function<bool(const std::filesystem::path&)>;

struct DriveSources {
    std::filesystem::path home;           // empty: no C:
    std::optional<DeviceId> home_device;  // its file system is already C:
    std::string_view mountinfo;
    MountPointProbe usable;
};

DriveTable assign_drives(const DriveSources& sources);

// The real probe: stat() finds a directory and access() grants writing.
bool is_writable_directory(const std::filesystem::path& path);

}  // namespace quenlark::platform

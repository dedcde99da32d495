#include "platform/linux/drive_assignment.h"

#include <algorithm>
#include <array>

namespace quenlark::platform {

namespace {

// Kernel interfaces and helpers rather than storage, wherever they are mounted.
constexpr std::array<std::string_view, 22> kVirtualTypes = {
    "proc",       "sysfs",      "cgroup",    "cgroup2", "devtmpfs",    "devpts",
    "securityfs", "debugfs",    "tracefs",   "pstore",  "bpf",         "mqueue",
    "hugetlbfs",  "fusectl",    "configfs",  "autofs",  "binfmt_misc", "efivarfs",
    "nsfs",       "rpc_pipefs", "selinuxfs", "nfsd",
};

// Memory file systems often carry a /dev path as their source name ("/dev/shm"), so they
// count only where removable media are mounted.
constexpr std::array<std::string_view, 2> kMemoryTypes = {"tmpfs", "ramfs"};

constexpr std::array<std::string_view, 3> kMediaFolders = {"/media", "/run/media", "/mnt"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_strictly_inside(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

bool is_under_media_folder(std::string_view mount_point) {
    return std::any_of(
        kMediaFolders.begin(), kMediaFolders.end(),
        [&](std::string_view folder) { return is_strictly_inside(mount_point, folder); });
}

bool has_option(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted) return true;
        options.remove_prefix(comma == std::string_view::npos ? options.size() : comma + 1);
    }
    return false;
}

bool is_read_only(const MountEntry& entry) {
    return has_option(entry.mount_options, "ro") || has_option(entry.super_options, "ro");
}

bool holds_block_device(const MountEntry& entry) {
    return entry.source.rfind("/dev/", 0) == 0 && !contains(kMemoryTypes, entry.fs_type);
}

bool is_drive_candidate(const MountEntry& entry) {
    if (contains(kVirtualTypes, entry.fs_type) || is_read_only(entry)) return false;
    return is_under_media_folder(entry.mount_point) || holds_block_device(entry);
}

// A mount point mounted over again later shows only the later file system.
bool is_covered(const std::vector<MountEntry>& entries, std::size_t index) {
    return std::any_of(
        entries.begin() + static_cast<std::ptrdiff_t>(index) + 1, entries.end(),
        [&](const MountEntry& later) { return later.mount_point == entries[index].mount_point; });
}

}  // namespace

DriveTable assign_drives(const DriveSources& sources) {
    std::vector<Drive> drives;
    if (!sources.home.empty()) drives.push_back({'C', sources.home});
    std::vector<DeviceId> taken;
    if (sources.home_device) taken.push_back(*sources.home_device);

    std::vector<MountEntry> entries = parse_mountinfo(sources.mountinfo);
    char next = 'D';
    for (std::size_t i = 0; i < entries.size() && next <= 'Z'; ++i) {
        const MountEntry& entry = entries[i];
        if (!is_drive_candidate(entry) || is_covered(entries, i)) continue;
        if (std::find(taken.begin(), taken.end(), entry.device) != taken.end()) continue;
        if (!sources.usable(entry.mount_point)) continue;
        taken.push_back(entry.device);
        drives.push_back({next++, entry.mount_point});
    }
    return DriveTable(std::move(drives));
}

}  // namespace quenlark::platform

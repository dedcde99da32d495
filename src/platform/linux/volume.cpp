#include "platform/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/linux/os_error.h"
#include "platform/linux/volume_label.h"

namespace quenlark::platform {

bool path_exists(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

Result<std::uint64_t> free_bytes(const std::filesystem::path& path) {
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0) return errno_error();
    // f_bavail leaves out the blocks reserved for root, as the caller's share should.
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

std::optional<std::string> volume_label(const std::filesystem::path& path) {
    return label_from_directory(path, "/dev/disk/by-label");
}

}  // namespace quenlark::platform

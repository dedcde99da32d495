/*
 * Gathers the live inputs that assign_drives() works from: the home folder, the device it lies on,
 * the text of the kernel's mount table and a test for writable directories. Nothing is kept
 * between calls, so each call of current() reads the system afresh. A home that cannot be found
 * becomes an empty path without a device, not an error.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/drive_table.h"
#include "platform/linux/drive_assignment.h"

namespace quenlark::platform {

namespace {

// $HOME as the login shell sets it; the password database when it is unset.
std::filesystem::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives return code 0 and a null found, so both are tested. The
    // strings in entry point into buffer, which must outlive their use.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return {};
    }
    return found->pw_dir ? found->pw_dir : "";
}

std::optional<DeviceId> device_of(const std::filesystem::path& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
    return DeviceId{major(status.st_dev), minor(status.st_dev)};
}

// An unreadable table leaves only C:.
std::string read_mountinfo() {
    std::ifstream in("/proc/self/mountinfo");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool is_writable_directory(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(path.c_str(), W_OK) == 0;
}

DriveTable DriveTable::current() {
    std::filesystem::path home = home_directory();
    std::string mountinfo = read_mountinfo();
    return assign_drives({home, device_of(home), mountinfo, is_writable_directory});
}

}  // namespace quenlark::platform

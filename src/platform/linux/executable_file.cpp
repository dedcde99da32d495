/*
 * Gives files execute permission as if they had just been created, leaving out the bits that the
 * process's umask forbids. Both public functions get the mask from creation_mask() and set the
 * mode through change_mode(); one adds bits to the present mode, the other replaces it.
 */
#include "platform/executable_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/linux/os_error.h"

namespace quenlark::platform {

namespace {

// The kernel reports the mask in /proc (Linux 4.7+); reading it there avoids changing the
// process-wide mask, which another thread may be relying on at that moment.
bool read_mask_from_proc(mode_t& mask) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        return true;
    }
    return false;
}

mode_t creation_mask() {
    // Determined once, on first use. The fallback has to set a mask to learn the old one, so it
    // puts that back at once.
    static const mode_t mask = [] {
        mode_t found = 0;
        if (read_mask_from_proc(found)) return found;
        found = ::umask(022);
        ::umask(found);
        return found;
    }();
    return mask;
}

Result<void> change_mode(const std::filesystem::path& file, mode_t mode) {
    if (::chmod(file.c_str(), mode) != 0) return errno_error();
    return {};
}

}  // namespace

Result<void> keep_archive_execute_bits(const std::filesystem::path& file, unsigned recorded) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return errno_error();
    // Recorded 0755 under mask 027 leaves 0110, which turns a file of mode 0640 into 0750.
    mode_t wanted = static_cast<mode_t>(recorded & 0111) & ~creation_mask();
    if ((info.st_mode & wanted) == wanted) return {};
    return change_mode(file, (info.st_mode & 07777) | wanted);
}

Result<void> make_executable(const std::filesystem::path& file) {
    return change_mode(file, 0755 & ~creation_mask());
}

}  // namespace quenlark::platform

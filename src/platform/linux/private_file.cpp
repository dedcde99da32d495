/*
 * Writes files and creates folders meant for the current user alone. Appending and replacing share
 * write_with_flags() and differ in one open flag. The modes 0600 and 0700 take effect only on
 * creation, so whatever exists already keeps its permissions.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/os_error.h"

namespace quenlark::platform {
namespace {

Result<void> write_with_flags(const std::filesystem::path& path, std::string_view bytes,
                              int flags) {
    // O_NOFOLLOW refuses a link as the last part of the path; links among the folders before it
    // are still followed.
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno_error();
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // Saved before close(), which may change errno. A write of zero bytes sets no errno,
            // so EIO stands for it.
            int error_number = written < 0 ? errno : EIO;
            ::close(fd);
            return fail(error_text(error_number));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && errno != EINTR) return errno_error();
    return {};
}

}  // namespace

Result<void> make_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    // For "/a/b" this tries "/", "/a" and "/a/b" in turn, since mkdir() needs the parent to exist.
    for (const auto& step : folder) {
        made /= step;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return errno_error();
    }
    return {};
}

Result<void> append_private_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with_flags(path, bytes, O_APPEND);
}

Result<void> write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with_flags(path, bytes, O_TRUNC);
}

}  // namespace quenlark::platform

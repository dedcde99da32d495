#include "platform/install_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/os_error.h"
#include "platform/utf8.h"

namespace quenlark::platform {
namespace {

constexpr mode_t kFolderMode = 0755;

// A file system without permissions (FAT) refuses the change or ignores it: the folder is
// then as safe as that file system lets it be.
void restrict_mode(int fd, bool created) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return;
    if (created) {
        (void)::fchmod(fd, kFolderMode);
    } else if (info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        (void)::fchmod(fd, info.st_mode & 07777 & ~(S_IWGRP | S_IWOTH));
    }
}

}  // namespace

Result<void> prepare_install_folder(const std::filesystem::path& dir) {
    std::error_code error;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), error);
    if (error) return fail(error.message());
    bool created = ::mkdir(dir.c_str(), kFolderMode) == 0;
    if (!created && errno != EEXIST) return errno_error();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int cause = errno;
        // The kernel answers ENOTDIR or ELOOP for a link, as for a file.
        struct stat info {};
        if (::lstat(dir.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return fail(path_text(dir) + " is a link, which is not followed");
        return os_error(cause);
    }
    restrict_mode(fd, created);
    ::close(fd);
    return {};
}

}  // namespace quenlark::platform

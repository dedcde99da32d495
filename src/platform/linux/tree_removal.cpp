#include "platform/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/os_error.h"
#include "platform/utf8.h"

namespace quenlark::platform {
namespace {

namespace fs = std::filesystem;

// Each level holds one descriptor while the levels beneath it are removed.
constexpr int kDeepestLevel = 256;

// Every step names its entry relative to a descriptor of the directory that holds it, and a
// directory is entered only through openat with O_NOFOLLOW: whatever is checked is what is
// used, so a folder replaced by a link at any moment is removed as the link.
class Removal {
public:
    void remove_entry(int parent, const fs::path& path, bool listed_as_directory, int level) {
        const std::string name = path.filename().native();
        if (!listed_as_directory) {
            if (::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT) return;
            if (errno != EISDIR) return note(path, error_text(errno));
        }
        int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return remove_unopened(parent, path, errno);
        if (!on_our_file_system(fd, path)) return (void)::close(fd);
        if (level >= kDeepestLevel) {
            ::close(fd);
            return note(path, "folders nested more than " + std::to_string(kDeepestLevel) +
                                  " deep are not removed");
        }
        empty_directory(fd, path, level + 1);
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            note(path, error_text(errno));
    }

    std::optional<std::string> failure;

private:
    void note(const fs::path& path, const std::string& cause) {
        if (!failure) failure = "Cannot remove " + path_text(path) + ": " + cause;
    }

    // A link or a file (perhaps put there since the listing) is removed as itself; an
    // unreadable directory can still go when it is empty.
    void remove_unopened(int parent, const fs::path& path, int cause) {
        const std::string name = path.filename().native();
        if (cause == ENOENT) return;
        int flags = cause == ELOOP || cause == ENOTDIR ? 0 : AT_REMOVEDIR;
        if (::unlinkat(parent, name.c_str(), flags) == 0 || errno == ENOENT) return;
        note(path, error_text(flags == 0 ? errno : cause));
    }

    // Another file system mounted beneath the tree is not ours to empty.
    bool on_our_file_system(int fd, const fs::path& path) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            note(path, error_text(errno));
            return false;
        }
        if (!m_device) m_device = info.st_dev;
        if (info.st_dev == *m_device) return true;
        note(path, "another file system is mounted there");
        return false;
    }

    // Takes over `fd`.
    void empty_directory(int fd, const fs::path& path, int level) {
        DIR* listing = ::fdopendir(fd);
        if (!listing) {
            note(path, error_text(errno));
            ::close(fd);
            return;
        }
        // Listed whole first: a directory changed while it is read may skip names.
        std::vector<std::pair<std::string, bool>> entries;
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") entries.emplace_back(name, entry->d_type == DT_DIR);
            errno = 0;
        }
        if (errno != 0) note(path, error_text(errno));
        for (const auto& [name, directory] : entries)
            remove_entry(::dirfd(listing), path / name, directory, level);
        ::closedir(listing);
    }

    std::optional<dev_t> m_device;
};

}  // namespace

Result<void> remove_tree(const fs::path& path) {
    fs::path target = path.lexically_normal();
    if (!target.has_filename() && target.has_relative_path()) target = target.parent_path();
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..")
        return fail("Cannot remove " + path_text(path) + ": " + error_text(EINVAL));
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int parent_fd = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return fail("Cannot remove " + path_text(target) + ": " + error_text(errno));
    }
    Removal removal;
    removal.remove_entry(parent_fd, target, false, 0);
    ::close(parent_fd);
    if (removal.failure) return fail(*removal.failure);
    return {};
}

}  // namespace quenlark::platform

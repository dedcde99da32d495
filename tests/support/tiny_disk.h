#pragma once
// A directory where writes fail once a few bytes are in, without filling the real disk.
// Tests run as root in CI, where permissions cannot make a write fail: a tmpfs of that
// size mounted on the directory can, and it fails as a full disk does ("No space left on
// device", with its free space as small as the disk). Elsewhere a file-size limit on this
// process stands in (writes then fail with "File too large" instead); FileSizeLimit alone
// gives that other kind of write failure on purpose.

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quenlark::testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved_limit);
        rlimit tiny{bytes, m_saved_limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        m_saved_handler = ::signal(SIGXFSZ, SIG_IGN);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved_limit);
        ::signal(SIGXFSZ, m_saved_handler);
    }

private:
    rlimit m_saved_limit{};
    sighandler_t m_saved_handler = SIG_DFL;
};

class TinyDisk {
public:
    TinyDisk(const std::filesystem::path& directory, std::uint64_t bytes) : m_directory(directory) {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::geteuid() == 0 &&
            ::mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            m_mounted = true;
            return;
        }
        m_limit.emplace(bytes);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;
    ~TinyDisk() {
        if (m_mounted) ::umount2(m_directory.c_str(), MNT_DETACH);
    }

    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_directory;
    bool m_mounted = false;
    std::optional<FileSizeLimit> m_limit;
};

}  // namespace quenlark::testing_support

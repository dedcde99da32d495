/*
 * Opens, reads, writes and closes files through raw descriptors, which a FileHandle carries as a
 * number. Writing continues from the descriptor's own position, while reading names its offset and
 * leaves that position alone. Interrupted reads and writes are repeated, and other failures are
 * returned as errors.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/os_error.h"

namespace quenlark::platform {
namespace {

int descriptor(FileHandle handle) { return static_cast<int>(handle); }

}  // namespace

Result<void> close_file(FileHandle handle) {
    // close() is not retried on EINTR: on Linux the descriptor is already released.
    if (::close(descriptor(handle)) != 0 && errno != EINTR) return errno_error();
    return {};
}

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
    // An existing file is emptied as soon as it is opened. The umask reduces 0666 for a new one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_error();
    return OutputFile(fd);
}

Result<void> OutputFile::write_all(std::span<const std::byte> bytes) {
    // write() may take only a part: if it accepts 4 of 10 bytes, the next round offers the other
    // 6.
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor(m_handle), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno_error();
        // Without this check, a call that makes no progress would repeat forever.
        if (written == 0) return fail("write accepted no bytes");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno_error();
    return InputFile(fd);
}

Result<std::uint64_t> InputFile::size() const {
    struct stat info {};
    if (::fstat(descriptor(m_handle), &info) != 0) return errno_error();
    return static_cast<std::uint64_t>(info.st_size);
}

Result<std::size_t> InputFile::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    std::size_t total = 0;
    while (total < out.size()) {
        ssize_t got = ::pread(descriptor(m_handle), out.data() + total, out.size() - total,
                              static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno_error();
        // The end of the file is no error: asking for 100 bytes at offset 950 of a 1000-byte file
        // returns 50, so callers must compare the count with what they asked for.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace quenlark::platform

/*
 * Whole buffers are moved through system calls that may transfer less than asked or be interrupted
 * by a signal, and errno becomes the error text of a Result. Each object owns one descriptor, with
 * -1 for none, and a move leaves -1 behind so that two objects never close the same one. Writing
 * advances the file position, while reading names its offset and leaves the position alone.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quenlark::platform {

std::string error_text(int error_number) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    return strerror_r(error_number, buffer, sizeof buffer);
}

// Must come directly after the failed call, before anything else can change errno.
static Error errno_error() { return Error{error_text(errno)}; }

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
    // An existing file loses its content here, before the first write. The process's umask narrows
    // the 0666.
    int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle < 0) return errno_error();
    return OutputFile(handle);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        (void)close();
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

// A failure to close is lost here; a caller that needs to know calls close() first, which leaves
// nothing to do.
OutputFile::~OutputFile() { (void)close(); }

Result<void> OutputFile::write_all(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(m_handle, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno_error();
        // Without this stop, a write that takes nothing would be repeated forever.
        if (written == 0) return Error{"write accepted no bytes"};
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Result<void> OutputFile::close() {
    if (m_handle < 0) return {};
    // The handle is given up before the call, so a second close() succeeds without touching a
    // number the system may have reused.
    int handle = std::exchange(m_handle, -1);
    // close() is not retried on EINTR: on Linux the descriptor is already released.
    if (::close(handle) != 0 && errno != EINTR) return errno_error();
    return {};
}

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
    int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return errno_error();
    return InputFile(handle);
}

InputFile::InputFile(InputFile&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (m_handle >= 0) ::close(m_handle);
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

InputFile::~InputFile() {
    if (m_handle >= 0) ::close(m_handle);
}

Result<std::uint64_t> InputFile::size() const {
    struct stat info {};
    if (::fstat(m_handle, &info) != 0) return errno_error();
    return static_cast<std::uint64_t>(info.st_size);
}

// A count below the buffer's size means the file ended: offset 90 in a 100-byte file with a
// 16-byte buffer gives 10.
Result<std::size_t> InputFile::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    std::size_t total = 0;
    while (total < out.size()) {
        ssize_t got = ::pread(m_handle, out.data() + total, out.size() - total,
                              static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno_error();
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace quenlark::platform

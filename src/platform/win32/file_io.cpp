/*
 * Creates, writes and reads files through Win32 handles, which travel as the opaque FileHandle.
 * write_all and read_at repeat the system call until the whole span is done, because one call may
 * move less than asked. Reads name their own offset, so they do not depend on where an earlier one
 * stopped.
 */
#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

HANDLE native(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

FileHandle opaque(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// One ReadFile or WriteFile moves at most a DWORD's worth.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

Result<void> close_file(FileHandle handle) {
    if (!::CloseHandle(native(handle))) return last_error();
    return {};
}

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
    // CREATE_ALWAYS empties a file that already exists. While the handle is open others may read,
    // rename or delete the file, but not open it for writing.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    return OutputFile(opaque(file));
}

Result<void> OutputFile::write_all(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // A span of 2.5 GiB goes out as two chunks of 1 GiB and one of 0.5 GiB, if each is
        // accepted whole.
        auto chunk = static_cast<DWORD>(std::min(bytes.size(), kMaxTransfer));
        if (!::WriteFile(native(m_handle), bytes.data(), chunk, &written, nullptr))
            return last_error();
        // Without this check a write that succeeds but takes nothing would loop for ever.
        if (written == 0) return fail("write accepted no bytes");
        bytes = bytes.subspan(written);
    }
    return {};
}

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
    // Write sharing is left out, so opening fails while another handle has the file open for
    // writing, and nobody can start writing to it during the reads.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    return InputFile(opaque(file));
}

Result<std::uint64_t> InputFile::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(native(m_handle), &size)) return last_error();
    return static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::size_t> InputFile::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    std::size_t total = 0;
    while (total < out.size()) {
        std::uint64_t at = offset + total;
        // On a handle opened for synchronous use, the OVERLAPPED only supplies the offset;
        // ReadFile still returns after the transfer is done.
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        auto chunk = static_cast<DWORD>(std::min(out.size() - total, kMaxTransfer));
        DWORD got = 0;
        if (!::ReadFile(native(m_handle), out.data() + total, chunk, &got, &position)) {
            // With an explicit offset, reading at or past the end is reported as this error, which
            // is no failure here.
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return last_error();
        }
        if (got == 0) break;
        total += got;
    }
    // Less than out.size() means the file ended: 64 bytes asked at offset 90 of a 100-byte file
    // give 10.
    return total;
}

}  // namespace quenlark::platform

/*
 * Reads the flags, size and times of a file or directory through a handle opened for that alone
 * and closed again on success and failure alike. Windows hands out sizes and times as two 32-bit
 * halves, joined here into 64-bit numbers.
 */
#include "platform/file_attributes.h"

#include <windows.h>

#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

std::uint64_t filetime(const FILETIME& time) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

// Opened rather than queried by name, so that a link is followed to what it points at.
Result<FileAttributes> file_attributes(const std::filesystem::path& path) {
    // Sharing everything lets this work beside other programs' open handles; without
    // FILE_FLAG_BACKUP_SEMANTICS a directory could not be opened.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) {
        // Taken before CloseHandle, which may overwrite the thread's last error.
        Error error = last_error();
        ::CloseHandle(file);
        return error;
    }
    ::CloseHandle(file);
    FileAttributes attributes;
    attributes.flags = info.dwFileAttributes;
    attributes.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    attributes.creation_time = filetime(info.ftCreationTime);
    attributes.access_time = filetime(info.ftLastAccessTime);
    attributes.write_time = filetime(info.ftLastWriteTime);
    return attributes;
}

}  // namespace quenlark::platform

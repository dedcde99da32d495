#include "platform/private_file.h"

#include <windows.h>

#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

// The user's temporary directory is closed to other users already. A link planted at the
// name is opened as itself, not followed, and refused before anything is written.
Result<void> write_with(const std::filesystem::path& path, std::string_view bytes, DWORD access,
                        DWORD disposition) {
    HANDLE file =
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, disposition, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    Result<void> result;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) {
        result = last_error();
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        result = fail(error_text(ERROR_CANT_ACCESS_FILE));
    }
    while (result && !bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            result = last_error();
            break;
        }
        bytes.remove_prefix(written);
    }
    ::CloseHandle(file);
    return result;
}

}  // namespace

// Below the user's profile, folders inherit the profile's protection.
Result<void> make_private_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(error.message());
    return {};
}

Result<void> append_private_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
}

Result<void> write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_with(path, bytes, GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace quenlark::platform

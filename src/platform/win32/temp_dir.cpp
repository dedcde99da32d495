#include "platform/temp_dir.h"

#include <windows.h>

#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

using TempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W (newer systems) gives processes running as SYSTEM a directory of their own;
// for everyone else it answers as GetTempPathW does.
TempPathFunction temp_path_function() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    auto newer = kernel ? ::GetProcAddress(kernel, "GetTempPath2W") : nullptr;
    if (newer) return reinterpret_cast<TempPathFunction>(reinterpret_cast<void*>(newer));
    return ::GetTempPathW;
}

}  // namespace

// The user's own temporary directory: Windows already keeps it closed to other users.
std::filesystem::path private_temp_dir_path() {
    TempPathFunction temp_path = temp_path_function();
    std::wstring buffer(MAX_PATH + 1, L'\0');
    DWORD length = temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.resize(length);
        length = temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length > buffer.size()) return {};
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

Result<std::filesystem::path> private_temp_dir() {
    std::filesystem::path dir = private_temp_dir_path();
    if (dir.empty()) return last_error();
    if (!::CreateDirectoryW(dir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return last_error();
    return dir;
}

}  // namespace quenlark::platform

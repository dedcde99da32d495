#include "platform/win32/os_error.h"

#include "platform/disk_full.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {

std::string error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        ::FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return "error " + std::to_string(code);
    return narrow(text);
}

// A quota is a full disk to the user: the same sentence, the same clean-up.
Error os_error(DWORD code) {
    bool full =
        code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == kDiskQuotaExceeded;
    return Error{error_text(code), full ? ErrorKind::DiskFull : ErrorKind::Other};
}

Error last_error() { return os_error(::GetLastError()); }

// The standard library reports Windows codes under the system category, and some causes
// under their generic errno names.
bool is_disk_full(const std::error_code& error) {
    if (error == std::errc::no_space_on_device) return true;
    return error.category() == std::system_category() &&
           os_error(static_cast<DWORD>(error.value())).kind == ErrorKind::DiskFull;
}

}  // namespace quenlark::platform

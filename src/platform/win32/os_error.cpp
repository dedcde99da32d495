#include "platform/win32/os_error.h"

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

Error last_error() {
    DWORD code = ::GetLastError();
    bool full = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
    return Error{error_text(code), full ? ErrorKind::DiskFull : ErrorKind::Other};
}

}  // namespace quenlark::platform

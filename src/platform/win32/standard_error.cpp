#include "platform/standard_error.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/wide_text.h"

namespace quenlark::platform {

// A console shows UTF-8 bytes in its own code page, so it is given the UTF-16 text; a file
// or pipe gets the UTF-8 bytes. A missing or broken stream is ignored.
namespace {

std::atomic<bool> g_parent_console_wanted{false};

// A GUI program started from a console gets no standard handles unless they were redirected:
// it borrows the starting process's console, once, and writes to its screen buffer.
HANDLE parent_console() {
    static const HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
        return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    }();
    return console;
}

HANDLE stream_handle(DWORD which) {
    HANDLE stream = ::GetStdHandle(which);
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE) return stream;
    return g_parent_console_wanted ? parent_console() : INVALID_HANDLE_VALUE;
}

void write_stream(DWORD which, std::string_view text) {
    HANDLE stream = stream_handle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (::GetConsoleMode(stream, &mode)) {
        std::wstring wide = widen(text);
        DWORD written = 0;
        ::WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return;
        text.remove_prefix(written);
    }
}

}  // namespace

void write_standard_error(std::string_view text) { write_stream(STD_ERROR_HANDLE, text); }

void write_standard_output(std::string_view text) { write_stream(STD_OUTPUT_HANDLE, text); }

void use_parent_console() { g_parent_console_wanted = true; }

}  // namespace quenlark::platform

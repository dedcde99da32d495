/*
 * Tells portable code about the running process, such as its file and arguments, turning the
 * system's wide strings into the types that callers use.
 */
#include "platform/own_executable.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {

Result<std::filesystem::path> own_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return fail("cannot find the program's own file: " + error_text(GetLastError()));
        }
        // A cut-off path returns the full buffer size, so only a shorter length is complete;
        // otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string_view program_file_suffix() { return ".exe"; }

unsigned long own_process_id() { return ::GetCurrentProcessId(); }

bool slash_asks_for_help() { return true; }

std::vector<std::string> command_line_arguments(int, char**) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!words) return args;
    // Starts at 1 to leave out the program's name.
    for (int i = 1; i < count; ++i) args.push_back(narrow(words[i]));
    LocalFree(words);
    return args;
}

}  // namespace quenlark::platform

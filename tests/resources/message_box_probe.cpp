// Starts a program, waits for the message box it shows, prints the box's title, text and
// buttons, answers it No (as the user's No would, without a click) and prints the program's
// exit status and standard error:
//   message_box_probe PROGRAM.exe ERROR_FILE
// Output, one item a line: "title: ...", "text: ...", "button: ...", "exit: N".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring window_text(HWND window) {
    wchar_t text[2048] = {};
    ::GetWindowTextW(window, text, 2048);
    return text;
}

std::wstring class_of(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK find_dialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || class_of(window) != L"#32770") return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK print_control(HWND control, LPARAM) {
    std::wstring kind = class_of(control), text = window_text(control);
    if (text.empty() || !::IsWindowVisible(control)) return TRUE;
    if (_wcsicmp(kind.c_str(), L"Button") == 0)
        std::printf("button: %s\n", utf8(text).c_str());
    else if (_wcsicmp(kind.c_str(), L"Static") == 0)
        std::printf("text: %s\n", utf8(text).c_str());
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE errors = ::CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    if (!::CreateProcessW(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process))
        return 3;
    ::CloseHandle(errors);
    // Bounded: a box that never comes is reported as none, the program then ended by force.
    Search search{process.dwProcessId, nullptr};
    for (int tries = 0; tries < 1200 && !search.found; ++tries) {
        ::EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found && ::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    if (search.found) {
        std::printf("title: %s\n", utf8(window_text(search.found)).c_str());
        ::EnumChildWindows(search.found, print_control, 0);
        std::fflush(stdout);
        ::PostMessageW(search.found, WM_COMMAND, IDNO, 0);
    }
    if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 99);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    std::printf("exit: %lu\n", status);
    return 0;
}

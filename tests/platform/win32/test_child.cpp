// A small Windows program for the platform tests to start: it shows what it was given and
// behaves as asked. `args A B...` prints each argument in brackets; `exit CODE` exits with
// the code; `flood N` writes N blocks of 8 KiB to each output, interleaved; `sleep SECONDS`
// waits; `leave SECONDS` starts a copy of itself that sleeps that long holding our standard
// handles, and exits at once. Started with no argument at all, as a launched application is, it
// writes its current directory into "launched.txt" beside itself.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

using quenlark::platform::narrow;

int main() {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(narrow(wide[i]));
    if (args.empty()) {
        wchar_t self[MAX_PATH];
        std::wstring path(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
        path = path.substr(0, path.find_last_of(L'\\') + 1) + L"launched.txt";
        wchar_t dir[MAX_PATH];
        std::string text = narrow(std::wstring_view(dir, ::GetCurrentDirectoryW(MAX_PATH, dir)));
        std::FILE* file = ::_wfopen(path.c_str(), L"wb");
        if (!file) return 3;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return 0;
    }
    const std::string& mode = args[0];
    if (mode == "args") {
        for (std::size_t i = 1; i < args.size(); ++i) std::printf("[%s]", args[i].c_str());
    } else if (mode == "exit" && args.size() == 2) {
        return static_cast<int>(std::strtoul(args[1].c_str(), nullptr, 0));
    } else if (mode == "flood" && args.size() == 2) {
        std::string out(8192, 'o'), err(8192, 'e');
        for (int i = 0, n = std::atoi(args[1].c_str()); i < n; ++i) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            std::fwrite(err.data(), 1, err.size(), stderr);
            std::fflush(stderr);
        }
    } else if (mode == "leave" && args.size() == 2) {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"qlchild sleep " + quenlark::platform::widen(args[1]);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &process))
            return 4;
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
        std::printf("left");
    } else if (mode == "sleep" && args.size() == 2) {
        ::Sleep(static_cast<DWORD>(std::atoi(args[1].c_str())) * 1000);
    } else {
        return 2;
    }
    return 0;
}

#include <windows.h>

#include <array>
#include <system_error>
#include <thread>

#include "platform/process.h"
#include "platform/win32/child_process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {
namespace {

// Both ends start private; only the child's end is made inheritable.
struct Pipe {
    HANDLE ours = nullptr;
    HANDLE child = nullptr;

    ~Pipe() {
        close_handle(ours);
        close_handle(child);
    }
};

Result<void> make_output_pipe(Pipe& pipe) {
    if (!::CreatePipe(&pipe.ours, &pipe.child, nullptr, 0)) return last_error();
    if (!::SetHandleInformation(pipe.child, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return last_error();
    return {};
}

Result<HANDLE> open_empty_input() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return last_error();
    return input;
}

// Only the directories of PATH are searched: not the current directory nor the folder of
// this program, where a downloaded file of the same name could be waiting.
Result<std::wstring> find_program(const std::string& program) {
    DWORD path_length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(path_length, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), path_length));
    std::wstring name = widen(program);
    std::wstring found(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = ::SearchPathW(path.c_str(), name.c_str(), L".exe",
                                     static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0)
            return path.empty() ? fail(error_text(ERROR_FILE_NOT_FOUND)) : last_error();
        if (length < found.size()) {
            found.resize(length);
            return found;
        }
        found.resize(length);
    }
}

void read_all(HANDLE from, std::string& into) {
    std::array<char, 4096> buffer;
    DWORD got = 0;
    while (::ReadFile(from, buffer.data(), buffer.size(), &got, nullptr) && got > 0)
        into.append(buffer.data(), got);
}

int wait_for_exit(HANDLE process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    // An exit code is 32 bits; read as signed, 0xFFFFFFFF is -1 as a shell shows it.
    return static_cast<int>(code);
}

}  // namespace

Result<CapturedRun> run_and_capture(const std::string& program,
                                    const std::vector<std::string>& args) {
    auto application = find_program(program);
    if (!application) return fail(application);
    Pipe out, err;
    if (auto made = make_output_pipe(out); !made) return fail(made);
    if (auto made = make_output_pipe(err); !made) return fail(made);
    auto input = open_empty_input();
    if (!input) return fail(input);

    // Both pipes are read at once, one on a second thread, so that a child filling one of
    // them never waits on us while we wait on the other. The reader starts first: if the
    // child never starts, closing our copy of its end below ends the reader too.
    CapturedRun run;
    std::jthread error_reader;
    try {
        error_reader = std::jthread([&] { read_all(err.ours, run.standard_error); });
    } catch (const std::system_error& error) {
        ::CloseHandle(*input);
        return fail(std::string("cannot start a reader thread: ") + error.what());
    }
    std::vector<std::wstring> wide_args;
    for (const std::string& arg : args) wide_args.push_back(widen(arg));
    auto started = start_child(
        {*application, command_line(widen(program), wide_args), *input, out.child, err.child});
    ::CloseHandle(*input);
    close_handle(out.child);
    close_handle(err.child);
    if (!started) return fail(started);

    read_all(out.ours, run.standard_output);
    error_reader.join();
    run.exit_code = wait_for_exit(started->hProcess);
    ::CloseHandle(started->hProcess);
    ::CloseHandle(started->hThread);
    return run;
}

}  // namespace quenlark::platform

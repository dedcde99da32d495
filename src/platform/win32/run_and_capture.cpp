#include <windows.h>

#include <vector>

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

// Appends what the pipe holds now, without waiting for more; false once no writer is left.
bool read_available(HANDLE from, std::string& into) {
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        std::size_t at = into.size();
        into.resize(at + available);
        DWORD got = 0;
        if (!::ReadFile(from, into.data() + at, available, &got, nullptr)) got = 0;
        into.resize(at + got);
        if (got == 0) return false;
    }
}

// Reads both outputs while the child runs, and what it left in them once it has ended. The
// end of the child, not of the pipes, ends the reading: a program it started in turn (the
// scripting host's helper services, say) may hold the pipes open long after it.
void read_until_exit(HANDLE process, HANDLE out, HANDLE err, CapturedRun& run) {
    bool out_open = true, err_open = true;
    for (;;) {
        bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        std::size_t before = run.standard_output.size() + run.standard_error.size();
        if (out_open) out_open = read_available(out, run.standard_output);
        if (err_open) err_open = read_available(err, run.standard_error);
        if (ended || (!out_open && !err_open)) return;
        if (run.standard_output.size() + run.standard_error.size() == before)
            ::WaitForSingleObject(process, 10);
    }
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

    std::vector<std::wstring> wide_args;
    for (const std::string& arg : args) wide_args.push_back(widen(arg));
    auto started = start_child(
        {*application, command_line(widen(program), wide_args), *input, out.child, err.child, {}});
    ::CloseHandle(*input);
    close_handle(out.child);
    close_handle(err.child);
    if (!started) return fail(started);

    CapturedRun run;
    read_until_exit(started->hProcess, out.ours, err.ours, run);
    run.exit_code = wait_for_exit(started->hProcess);
    ::CloseHandle(started->hProcess);
    ::CloseHandle(started->hThread);
    return run;
}

}  // namespace quenlark::platform

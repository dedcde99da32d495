/*
 * Starts an executable as a child process on this process's own standard streams and lets go of it
 * without waiting.
 */
#include <windows.h>

#include "platform/process.h"
#include "platform/win32/child_process.h"
#include "platform/win32/command_line.h"

namespace quenlark::platform {

Result<void> spawn_detached(const std::filesystem::path& executable) {
    auto started = start_child({executable.native(),
                                quoted_argument(executable.native()),
                                ::GetStdHandle(STD_INPUT_HANDLE),
                                ::GetStdHandle(STD_OUTPUT_HANDLE),
                                ::GetStdHandle(STD_ERROR_HANDLE),
                                {}});
    if (!started) return fail(started);
    // Nothing is kept: the application lives on without us.
    ::CloseHandle(started->hProcess);
    ::CloseHandle(started->hThread);
    // Success means only that the process was started; how it runs or exits is not seen here.
    return {};
}

}  // namespace quenlark::platform

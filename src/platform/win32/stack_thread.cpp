#include "platform/stack_thread.h"

#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

struct ThreadJob {
    const std::function<Result<void>()>* job;
    Result<void> result;
};

unsigned __stdcall thread_entry(void* data) {
    auto* work = static_cast<ThreadJob*>(data);
    work->result = (*work->job)();
    return 0;
}

}  // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes,
                                      const std::function<Result<void>()>& job) {
    ThreadJob work{&job, {}};
    // The C runtime's own thread start, so that its per-thread state is set up; the size is
    // the stack reserved, not merely committed.
    auto handle = ::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_entry, &work,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        return fail("cannot create the start-up thread: " + std::string(std::strerror(errno)));
    }
    auto thread = reinterpret_cast<HANDLE>(handle);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    return work.result;
}

}  // namespace quenlark::platform

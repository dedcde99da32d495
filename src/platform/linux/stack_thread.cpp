/*
 * Runs a job on a new thread with a stack of the requested size and waits for its result.
 */
#include "platform/stack_thread.h"

#include <pthread.h>

#include "platform/linux/os_error.h"

namespace quenlark::platform {

namespace {

struct ThreadJob {
    // Borrowed from the caller, who stays blocked in pthread_join() while the job runs.
    const std::function<Result<void>()>* job;
    Result<void> result;
};

void* thread_entry(void* data) {
    auto* work = static_cast<ThreadJob*>(data);
    work->result = (*work->job)();
    return nullptr;
}

}  // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes,
                                      const std::function<Result<void>()>& job) {
    pthread_attr_t attributes;
    if (int code = pthread_attr_init(&attributes); code != 0) {
        return fail("cannot prepare the start-up thread: " + error_text(code));
    }
    ThreadJob work{&job, {}};
    pthread_t thread;
    int code = pthread_attr_setstacksize(&attributes, stack_bytes);
    // The pthread functions return their error code instead of setting errno. A refused stack size
    // skips the start and is reported below.
    if (code == 0) code = pthread_create(&thread, &attributes, thread_entry, &work);
    pthread_attr_destroy(&attributes);
    if (code != 0) return fail("cannot create the start-up thread: " + error_text(code));
    pthread_join(thread, nullptr);
    // The join guarantees that the thread has finished writing result, so no lock is needed.
    return work.result;
}

}  // namespace quenlark::platform

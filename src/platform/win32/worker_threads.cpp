/*
 * Counts the processors open to this process and runs one numbered job per thread, the caller's
 * thread taking number 0 and waiting for the rest.
 */
#include "platform/worker_threads.h"

#include <process.h>
#include <windows.h>

#include <bit>
#include <vector>

namespace quenlark::platform {

namespace {

struct ThreadJob {
    const std::function<void(unsigned)>* job;
    unsigned number;
};

unsigned __stdcall thread_entry(void* data) {
    auto* work = static_cast<ThreadJob*>(data);
    (*work->job)(work->number);
    return 0;
}

}  // namespace

unsigned usable_processors() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask)) return 1;
    // One bit per processor: a mask of binary 1011 gives 3.
    int count = std::popcount(static_cast<unsigned long long>(process_mask));
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

unsigned run_on_threads(unsigned count, const std::function<void(unsigned)>& job) {
    std::vector<ThreadJob> work;
    // Each thread gets a pointer into this vector, so it must not reallocate while threads run; at
    // most count - 1 entries are added.
    work.reserve(count);
    std::vector<HANDLE> threads;
    for (unsigned number = 1; number < count; ++number) {
        work.push_back({&job, number});
        // The C runtime's own thread start, so that its per-thread state is set up.
        auto handle = ::_beginthreadex(nullptr, 0, thread_entry, &work.back(), 0, nullptr);
        if (handle != 0) threads.push_back(reinterpret_cast<HANDLE>(handle));
    }
    job(0);
    for (HANDLE thread : threads) {
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
    }
    // The added 1 is job 0, so a count of 0 still runs one job.
    return static_cast<unsigned>(threads.size()) + 1;
}

}  // namespace quenlark::platform

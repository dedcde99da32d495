/*
 * Runs one job on the calling thread and on extra threads, and returns the number that ran after
 * joining them. The joins also keep the job and its records, which the threads reach by pointer,
 * alive long enough.
 */
#include "platform/worker_threads.h"

#include <pthread.h>
#include <sched.h>

#include <vector>

namespace quenlark::platform {

namespace {

struct ThreadJob {
    const std::function<void(unsigned)>* job;
    unsigned number;
};

void* thread_entry(void* data) {
    auto* work = static_cast<ThreadJob*>(data);
    (*work->job)(work->number);
    return nullptr;
}

}  // namespace

unsigned usable_processors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    int count = CPU_COUNT(&allowed);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

unsigned run_on_threads(unsigned count, const std::function<void(unsigned)>& job) {
    std::vector<ThreadJob> work;
    // Threads hold pointers into this vector, so it must not reallocate while it grows.
    work.reserve(count);
    std::vector<pthread_t> threads;
    for (unsigned number = 1; number < count; ++number) {
        work.push_back({&job, number});
        pthread_t thread;
        // A failed start leaves its number without a run: with count 4 and one failure the result
        // is 3.
        if (::pthread_create(&thread, nullptr, thread_entry, &work.back()) == 0)
            threads.push_back(thread);
    }
    job(0);
    for (pthread_t thread : threads) ::pthread_join(thread, nullptr);
    return static_cast<unsigned>(threads.size()) + 1;
}

}  // namespace quenlark::platform

// The pool's threads: every job runs once, each on a thread of its own, the first on the
// caller's, and all have returned when the call does.

#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quenlark::platform {
namespace {

TEST(WorkerThreads, EveryJobRunsOnceOnAThreadOfItsOwn) {
    constexpr unsigned kJobs = 6;
    std::vector<std::thread::id> ran_on(kJobs);
    std::vector<int> runs(kJobs, 0);
    std::atomic<unsigned> arrived{0};
    unsigned started = run_on_threads(kJobs, [&](unsigned job) {
        ++runs[job];
        ran_on[job] = std::this_thread::get_id();
        // Every job waits for all the others: only threads that run at once get past this.
        arrived.fetch_add(1);
        while (arrived.load() < kJobs) std::this_thread::yield();
    });
    EXPECT_EQ(started, kJobs);
    EXPECT_EQ(runs, std::vector<int>(kJobs, 1));
    EXPECT_EQ(ran_on[0], std::this_thread::get_id());
    EXPECT_EQ(std::set<std::thread::id>(ran_on.begin(), ran_on.end()).size(), kJobs);
}

TEST(WorkerThreads, OneJobStaysOnTheCaller) {
    std::thread::id ran_on;
    EXPECT_EQ(run_on_threads(1, [&](unsigned) { ran_on = std::this_thread::get_id(); }), 1u);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_GE(usable_processors(), 1u);
}

}  // namespace
}  // namespace quenlark::platform

#pragma once
// A few worker threads that run the asynchronous commands' tasks.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlark::shell {

class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void run_task(std::function<void()> task) = 0;
};

class WorkerPool final : public TaskRunner {
public:
    explicit WorkerPool(unsigned thread_count);
    // Waits for the running tasks; queued tasks that have not started are dropped.
    ~WorkerPool() override;

    void run_task(std::function<void()> task) override;

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace quenlark::shell

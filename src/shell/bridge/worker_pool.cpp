/*
 * Runs queued tasks on a fixed set of threads, which take them in the order they were added but
 * may finish them in another. The mutex guards the queue and the stop flag.
 */
#include "shell/bridge/worker_pool.h"

namespace quenlark::shell {

WorkerPool::WorkerPool(unsigned thread_count) {
    for (unsigned i = 0; i < thread_count; ++i) m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void WorkerPool::run_task(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Tested before the queue is touched, since a stop also wakes the thread when the
            // queue is empty.
            if (m_stopping) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without the lock, so other workers can proceed and a task may queue further tasks.
        task();
    }
}

}  // namespace quenlark::shell

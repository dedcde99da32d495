#pragma once
// Lets pauses inside request handlers end early when the server stops.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace quenlark::download_server {

class StopSignal {
public:
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    // Waits for the given time (none: for ever); false when the server stopped meanwhile.
    bool pause(std::optional<std::chrono::milliseconds> duration) {
        std::unique_lock lock(m_mutex);
        auto stopped = [this] { return m_stopped; };
        if (duration) return !m_changed.wait_for(lock, *duration, stopped);
        m_changed.wait(lock, stopped);
        return false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
};

}  // namespace quenlark::download_server

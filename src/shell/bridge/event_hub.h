#pragma once
// Events from native code to the page. Emitting is allowed from any thread; the main
// thread drains the queue and hands the page one script per drain, so that a burst of
// events costs one evaluation. Events keep their emission order and are never coalesced.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "shell/bridge/command.h"

namespace quenlark::shell {

class EventHub final : public EventSink {
public:
    // `wake` asks the main thread to call `take_delivery_script` soon; it is called from
    // the emitting thread, once per batch.
    explicit EventHub(std::function<void()> wake);

    Result<void> emit(std::string_view event, const Json& payload) override;

    // Main thread: the page's listeners. An event is kept only when its name has a
    // listener both when it is emitted and when it is delivered.
    void add_listener(const std::string& event, std::int64_t id);
    void remove_listener(const std::string& event, std::int64_t id);
    void clear_listeners();

    // Main thread: the script that delivers every queued event that has a listener, or
    // an empty text when there is nothing to deliver.
    std::string take_delivery_script();

private:
    struct Pending {
        std::string event;
        std::string payload_json;
    };

    std::function<void()> m_wake;
    std::atomic<bool> m_wake_pending{false};
    std::mutex m_mutex;
    std::vector<Pending> m_queue;
    std::map<std::string, std::set<std::int64_t>, std::less<>> m_listeners;
};

}  // namespace quenlark::shell

/*
 * Stores events from any thread as finished JSON text and joins them into one script when the main
 * thread drains the queue. A single mutex guards both the queue and the listener table. The atomic
 * flag lets only the first emit after a drain call the wake function.
 */
#include "shell/bridge/event_hub.h"

namespace quenlark::shell {

namespace {

std::string encode(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

EventHub::EventHub(std::function<void()> wake) : m_wake(std::move(wake)) {}

Result<void> EventHub::emit(std::string_view event, const Json& payload) {
    // Encoded before locking, so a large payload does not hold up other threads.
    Pending pending{std::string(event), encode(payload)};
    {
        // Nothing waits for a listener that registers later.
        std::lock_guard lock(m_mutex);
        if (!m_listeners.contains(event)) return {};
        m_queue.push_back(std::move(pending));
    }
    // Runs after the lock is released, so a wake function that takes the queue at once does not
    // deadlock.
    if (!m_wake_pending.exchange(true)) m_wake();
    return {};
}

void EventHub::add_listener(const std::string& event, std::int64_t id) {
    std::lock_guard lock(m_mutex);
    m_listeners[event].insert(id);
}

void EventHub::remove_listener(const std::string& event, std::int64_t id) {
    std::lock_guard lock(m_mutex);
    auto found = m_listeners.find(event);
    if (found == m_listeners.end()) return;
    found->second.erase(id);
    if (found->second.empty()) m_listeners.erase(found);
}

void EventHub::clear_listeners() {
    std::lock_guard lock(m_mutex);
    m_listeners.clear();
}

std::string EventHub::take_delivery_script() {
    // Cleared before taking the queue, so that an emit racing with this drain wakes anew.
    m_wake_pending.store(false);
    std::lock_guard lock(m_mutex);
    std::string script;
    for (const Pending& pending : m_queue) {
        if (!m_listeners.contains(pending.event)) continue;
        // Two events "a" and "b" with payloads 1 and 2 give
        // window.__QUENLARK_DELIVER__([["a",1],["b",2]]);
        script += script.empty() ? "window.__QUENLARK_DELIVER__([[" : ",[";
        script += encode(pending.event) + "," + pending.payload_json + "]";
    }
    m_queue.clear();
    if (!script.empty()) script += "]);";
    return script;
}

}  // namespace quenlark::shell

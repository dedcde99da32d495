#pragma once
// What the stand-in web view saw: every call into any of its objects with the calling thread,
// and how many of its objects are still alive; and which calls it is to refuse. Calls may
// come from any thread.

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quenlark::stand_in {

struct CallRecord {
    std::string method;  // "View.Navigate"
    DWORD thread = 0;
};

class Journal {
public:
    void call(const char* kind, const char* method) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({std::string(kind) + "." + method, GetCurrentThreadId()});
    }
    void object_made(const char* kind) {
        std::lock_guard lock(m_mutex);
        ++m_live;
        ++m_live_by_kind[kind];
    }
    void object_gone(const char* kind) {
        std::lock_guard lock(m_mutex);
        --m_live;
        --m_live_by_kind[kind];
    }

    // Makes every later call of `method` ("View.Navigate") fail with `error`.
    void refuse(std::string method, HRESULT error) {
        std::lock_guard lock(m_mutex);
        m_refusals[std::move(method)] = error;
    }
    HRESULT refusal(const char* kind, const char* method) const {
        std::lock_guard lock(m_mutex);
        auto found = m_refusals.find(std::string(kind) + "." + method);
        return found == m_refusals.end() ? S_OK : found->second;
    }

    std::vector<CallRecord> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Position of the first call of `method`, or -1.
    long first(const std::string& method) const {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_calls.size(); ++i)
            if (m_calls[i].method == method) return static_cast<long>(i);
        return -1;
    }
    long live_objects() const {
        std::lock_guard lock(m_mutex);
        return m_live;
    }
    // "View 1, Controller 1": what is still alive, for a failure's message.
    std::string live_kinds() const {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& [kind, count] : m_live_by_kind)
            if (count != 0) text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
        return text;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CallRecord> m_calls;
    long m_live = 0;
    std::map<std::string, long> m_live_by_kind;
    std::map<std::string, HRESULT> m_refusals;
};

}  // namespace quenlark::stand_in

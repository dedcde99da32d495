#pragma once
// A line-delimited JSON connection to the relay on 127.0.0.1 that carries the web view's calls
// out in a headless Chromium. Lines are read on a thread of the link's own and handed to
// `on_line` there; `send` may be called from any thread.

#include <winsock2.h>

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace quenlark::stand_in {

class RelayLink {
public:
    using LineHandler = std::function<void(nlohmann::json)>;

    RelayLink() = default;
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    // `port` on 127.0.0.1. False when nothing answers there.
    bool connect(int port, LineHandler on_line, std::function<void()> on_end);
    void send(const nlohmann::json& message);

private:
    void read_lines();

    SOCKET m_socket = INVALID_SOCKET;
    std::mutex m_send_mutex;
    std::thread m_reader;
    LineHandler m_on_line;
    std::function<void()> m_on_end;
};

}  // namespace quenlark::stand_in

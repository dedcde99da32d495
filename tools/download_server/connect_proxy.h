#pragma once
// A minimal HTTP proxy for tests: answers CONNECT requests by tunnelling to the named host
// (on 127.0.0.1 only) and records the targets asked for.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/result.h"

namespace quenlark::download_server {

class ConnectProxy {
public:
    static Result<std::unique_ptr<ConnectProxy>> start();
    ~ConnectProxy();

    int port() const { return m_port; }
    // "host:port" of every CONNECT request, in arrival order.
    std::vector<std::string> targets() const;

private:
    ConnectProxy() = default;
    void accept_loop();
    void serve(int client);
    void tunnel(int client, int server);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::vector<std::thread> m_connections;
    std::vector<int> m_sockets;  // client sockets: shut down on stop, closed at the end
};

}  // namespace quenlark::download_server

#pragma once
// A minimal HTTP proxy for tests: answers CONNECT requests by tunnelling to the named host
// (on 127.0.0.1 only) and records the targets asked for. It can instead ask for credentials,
// as a proxy that wants a user does, and tunnel nothing. It speaks SOCKS 5 too (no
// authentication), recording a target as the client named it: a host name or an address.

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/result.h"

namespace quenlark::download_server {

struct ConnectProxyOptions {
    bool demand_credentials = false;  // answer every request with 407
    std::string log;                  // a file that gets each target as a line, when given
};

class ConnectProxy {
public:
    static Result<std::unique_ptr<ConnectProxy>> start(ConnectProxyOptions options = {});
    ~ConnectProxy();

    int port() const { return m_port; }
    // "host:port" of every CONNECT request (HTTP or SOCKS), in arrival order.
    std::vector<std::string> targets() const;

private:
    ConnectProxy() = default;
    void accept_loop();
    void serve(int client);
    void serve_socks(int client);
    void tunnel(int client, int server);
    void record(const std::string& target);

    int m_listener = -1;
    int m_port = 0;
    bool m_demand_credentials = false;
    std::ofstream m_log;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::vector<std::thread> m_connections;
    std::vector<int> m_sockets;  // client sockets: shut down on stop, closed at the end
};

}  // namespace quenlark::download_server

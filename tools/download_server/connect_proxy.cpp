/*
 * Accepts proxy clients on a loopback port and gives each connection its own thread, where the
 * first byte decides between HTTP CONNECT and SOCKS 5. Both paths read a target, record it, try to
 * connect to it on loopback, answer, and then copy bytes both ways until one end closes. Those
 * threads share the target list and the log under one mutex. Shutdown depends on its order:
 * accepting ends first, then the clients are shut down, their threads joined, and their sockets
 * closed last.
 */
#include "download_server/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace quenlark::download_server {
namespace {

// The port in `address` stays 0, so the system picks a free one and getsockname() reads it back.
// On success the caller owns the socket; on failure `port` is left alone and -1 returned.
int listen_on_loopback(int& port) {
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (handle < 0 || ::bind(handle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(handle, 16) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (handle >= 0) ::close(handle);
        return -1;
    }
    port = ntohs(address.sin_port);
    return handle;
}

int connect_to_loopback(int port) {
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (handle >= 0 &&
        ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return handle;
    if (handle >= 0) ::close(handle);
    return -1;
}

// The request head, up to and including its blank line.
std::string read_head(int client) {
    std::string head;
    char byte = 0;
    // One byte at a time, so that nothing behind the blank line is taken: those bytes belong to
    // the tunnel. A client that hangs up, or reaches 8192 bytes without a blank line, yields what
    // came so far.
    while (head.size() < 8192 && !head.ends_with("\r\n\r\n") && ::recv(client, &byte, 1, 0) == 1)
        head += byte;
    return head;
}

bool send_all(int handle, const char* data, std::size_t size) {
    while (size > 0) {
        // send() may take only part of the data, so the loop goes on from there. MSG_NOSIGNAL
        // makes a closed peer an error instead of a SIGPIPE.
        ssize_t sent = ::send(handle, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

constexpr const char* kTunnelOpen = "HTTP/1.1 200 Connection established\r\n\r\n";
constexpr const char* kBadGateway = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
constexpr const char* kCredentialsWanted =
    "HTTP/1.1 407 Proxy Authentication Required\r\n"
    "Proxy-Authenticate: Basic realm=\"quenlark-test\"\r\nContent-Length: 0\r\n\r\n";

// The loopback port of a "127.0.0.1:port" or "localhost:port" target, connected; -1 otherwise.
int connect_to_local_target(const std::string& target) {
    auto colon = target.rfind(':');
    if (colon == std::string::npos) return -1;
    std::string host = target.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost") return -1;
    return connect_to_loopback(std::atoi(target.c_str() + colon + 1));
}

// SOCKS 5 without authentication, CONNECT only. The target is recorded as the client gave
// it: a name the client left to the proxy to resolve stays a name.
std::string read_socks_target(int client) {
    unsigned char greeting[2];
    if (::recv(client, greeting, 2, MSG_WAITALL) != 2 || greeting[0] != 5) return {};
    std::string methods(greeting[1], '\0');
    // The method list must be off the socket before the request behind it can be read. The reply
    // contains a zero byte, hence its explicit length.
    if (::recv(client, methods.data(), methods.size(), MSG_WAITALL) !=
            static_cast<ssize_t>(methods.size()) ||
        !send_all(client, "\x05\x00", 2))
        return {};
    unsigned char request[4];
    if (::recv(client, request, 4, MSG_WAITALL) != 4 || request[1] != 1) return {};
    std::string host;
    if (request[3] == 1) {
        unsigned char ip[4];
        if (::recv(client, ip, 4, MSG_WAITALL) != 4) return {};
        host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) +
               "." + std::to_string(ip[3]);
    } else if (request[3] == 3) {
        unsigned char length = 0;
        if (::recv(client, &length, 1, MSG_WAITALL) != 1) return {};
        host.resize(length);
        if (::recv(client, host.data(), length, MSG_WAITALL) != length) return {};
    } else {
        return {};
    }
    unsigned char port[2];
    if (::recv(client, port, 2, MSG_WAITALL) != 2) return {};
    // The port comes high byte first: bytes 31 and 144 make 31 * 256 + 144 = 8080.
    return host + ":" + std::to_string(port[0] * 256 + port[1]);
}

constexpr char kSocksGranted[] = "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00";
constexpr char kSocksRefused[] = "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00";

}  // namespace

Result<std::unique_ptr<ConnectProxy>> ConnectProxy::start(ConnectProxyOptions options) {
    std::unique_ptr<ConnectProxy> proxy(new ConnectProxy());
    proxy->m_demand_credentials = options.demand_credentials;
    if (!options.log.empty()) {
        proxy->m_log.open(options.log, std::ios::app);
        if (!proxy->m_log) return fail("cannot open " + options.log);
    }
    proxy->m_listener = listen_on_loopback(proxy->m_port);
    if (proxy->m_listener < 0) return fail("cannot listen on 127.0.0.1");
    proxy->m_acceptor = std::thread([raw = proxy.get()] { raw->accept_loop(); });
    return proxy;
}

ConnectProxy::~ConnectProxy() {
    m_stopping = true;
    if (!m_acceptor.joinable()) return;  // it never listened
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    {
        // With the acceptor joined, the lists no longer grow. The lock must be free again before
        // the joins below, since a connection thread may be waiting for it in record().
        std::lock_guard lock(m_mutex);
        for (int handle : m_sockets) ::shutdown(handle, SHUT_RDWR);
    }
    for (auto& connection : m_connections) connection.join();
    // Closed only after the joins: earlier, a thread could still be using a handle whose number
    // the system had already given out again.
    for (int handle : m_sockets) ::close(handle);
    ::close(m_listener);
}

std::vector<std::string> ConnectProxy::targets() const {
    std::lock_guard lock(m_mutex);
    return m_targets;
}

void ConnectProxy::accept_loop() {
    while (!m_stopping) {
        int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(client);
        m_connections.emplace_back([this, client] { serve(client); });
    }
}

void ConnectProxy::serve(int client) {
    unsigned char first = 0;
    // MSG_PEEK leaves the byte in the socket, so whichever reader follows still gets the message
    // from its start.
    if (::recv(client, &first, 1, MSG_PEEK) == 1 && first == 5) return serve_socks(client);
    std::string head = read_head(client);
    // "CONNECT host:port HTTP/1.1"
    std::string target = head.substr(0, head.find("\r\n"));
    bool is_connect = target.starts_with("CONNECT ");
    target = is_connect ? target.substr(8, target.find(' ', 8) - 8) : "";
    record(target);
    int server = is_connect && !m_demand_credentials ? connect_to_local_target(target) : -1;
    const char* answer = m_demand_credentials ? kCredentialsWanted
                         : server >= 0        ? kTunnelOpen
                                              : kBadGateway;
    if (send_all(client, answer, std::strlen(answer)) && server >= 0) tunnel(client, server);
    // The server socket belongs to this call and is closed here. The client is only shut down,
    // because its handle stays in m_sockets for the destructor to close.
    if (server >= 0) ::close(server);
    ::shutdown(client, SHUT_RDWR);
}

void ConnectProxy::serve_socks(int client) {
    std::string target = read_socks_target(client);
    if (!target.empty()) record(target);
    int server = target.empty() ? -1 : connect_to_local_target(target);
    const char* answer = server >= 0 ? kSocksGranted : kSocksRefused;
    // The answers contain zero bytes, so strlen() would cut them short; both are 10 bytes long,
    // the array's size without its terminator.
    if (send_all(client, answer, sizeof kSocksGranted - 1) && server >= 0) tunnel(client, server);
    if (server >= 0) ::close(server);
    ::shutdown(client, SHUT_RDWR);
}

void ConnectProxy::record(const std::string& target) {
    std::lock_guard lock(m_mutex);
    m_targets.push_back(target);
    if (m_log.is_open()) m_log << target << std::endl;
}

void ConnectProxy::tunnel(int client, int server) {
    std::array<pollfd, 2> ends{pollfd{client, POLLIN, 0}, pollfd{server, POLLIN, 0}};
    std::array<char, 64 * 1024> buffer{};
    // No timeout: an idle tunnel waits until an end has data or closes. The destructor's shutdown
    // of the client counts as such a close and so ends the thread.
    while (::poll(ends.data(), ends.size(), -1) > 0) {
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].revents == 0) continue;
            ssize_t got = ::recv(ends[i].fd, buffer.data(), buffer.size(), 0);
            if (got <= 0 || !send_all(ends[1 - i].fd, buffer.data(), static_cast<std::size_t>(got)))
                return;
        }
    }
}

}  // namespace quenlark::download_server

/*
 * Carries JSON messages over a TCP connection, one to a line. `connect` opens the socket and
 * stores the handlers, then starts the reader thread. `send` writes whole lines under a lock,
 * while `read_lines` gathers bytes until a newline completes a message and calls the line handler
 * on its own thread.
 */
#include "shell/win32/chromium_runtime/relay_link.h"

#include <ws2tcpip.h>

namespace quenlark::stand_in {

RelayLink::~RelayLink() {
    if (m_socket != INVALID_SOCKET) {
        ::shutdown(m_socket, SD_BOTH);
        ::closesocket(m_socket);
    }
    // The process may be ending with the reader blocked in Wine's socket code: it is let go.
    if (m_reader.joinable()) m_reader.detach();
}

bool RelayLink::connect(int port, LineHandler on_line, std::function<void()> on_end) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    // Small messages leave at once instead of waiting to be joined with later ones.
    BOOL no_delay = TRUE;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
                 sizeof no_delay);
    // Both handlers must be in place before the thread starts, because it reads them without a
    // lock.
    m_on_line = std::move(on_line);
    m_on_end = std::move(on_end);
    m_reader = std::thread([this] { read_lines(); });
    return true;
}

void RelayLink::send(const nlohmann::json& message) {
    // Invalid UTF-8 is replaced instead of throwing. Newlines inside strings are escaped by
    // `dump`, so the one added below is the only one in the line.
    std::string line = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    // Held for the whole loop: a line may take several partial sends, and another thread's bytes
    // must not fall between them.
    std::lock_guard lock(m_send_mutex);
    std::size_t sent = 0;
    while (sent < line.size()) {
        int done = ::send(m_socket, line.data() + sent, static_cast<int>(line.size() - sent), 0);
        if (done <= 0) return;  // the relay is gone; the reader reports the end
        sent += static_cast<std::size_t>(done);
    }
}

void RelayLink::read_lines() {
    std::string pending;
    char block[65536];
    while (true) {
        int got = ::recv(m_socket, block, sizeof block, 0);
        if (got <= 0) break;
        pending.append(block, static_cast<std::size_t>(got));
        std::size_t end;
        // A block may end anywhere in a line: after "{}\n{" one message is handed on and "{" waits
        // for the next block.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // A line that is not JSON is skipped without an exception, which would end the process
            // if it left this thread.
            auto message = nlohmann::json::parse(line, nullptr, false);
            if (!message.is_discarded()) m_on_line(std::move(message));
        }
    }
    if (m_on_end) m_on_end();
}

}  // namespace quenlark::stand_in

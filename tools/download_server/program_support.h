#pragma once
// What the test servers' programs share: running until SIGINT or SIGTERM, and telling a
// waiting script the port.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

namespace quenlark::download_server {

// Blocks SIGINT and SIGTERM (call it before any thread starts, so that only the wait
// receives them) and ignores SIGPIPE; returns the set to wait for.
inline sigset_t block_stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return signals;
}

inline void wait_for_stop(const sigset_t& signals) {
    int received = 0;
    sigwait(&signals, &received);
}

// The ready file appears whole (written aside, then renamed), so a waiting script never reads
// half a number.
inline void write_ready_file(const std::string& path, int port) {
    std::string temporary = path + ".tmp";
    std::ofstream(temporary) << port << "\n";
    std::rename(temporary.c_str(), path.c_str());
}

}  // namespace quenlark::download_server

#include "platform/standard_error.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace quenlark::platform {

namespace {

void write_stream(int stream, std::string_view text) {
    // A write to a pipe without a reader raises SIGPIPE, whose default ends the process. It
    // is held back on this thread for the write and taken off again if the write raised it.
    sigset_t pipe_signal, previous, pending;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

    bool broken_pipe = false;
    while (!text.empty()) {
        ssize_t written = ::write(stream, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            broken_pipe = written < 0 && errno == EPIPE;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (broken_pipe && !already_pending) {
        const timespec no_wait{};
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void write_standard_error(std::string_view text) { write_stream(STDERR_FILENO, text); }

void write_standard_output(std::string_view text) { write_stream(STDOUT_FILENO, text); }

void use_parent_console() {}

}  // namespace quenlark::platform

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/linux/os_error.h"
#include "platform/process.h"

extern char** environ;

namespace quenlark::platform {
namespace {

struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

Result<Pipe> make_pipe() {
    int fds[2];
    // Close-on-exec so that no other child started meanwhile keeps our pipe open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno_error();
    return Pipe{fds[0], fds[1]};
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard input from /dev/null, the two outputs into our pipes, and signal handling
    // reset so that a blocked or ignored signal of ours does not leak into the child.
    void prepare(const Pipe& out, const Pipe& err) {
        posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, out.write_end, 1);
        posix_spawn_file_actions_adddup2(&m_actions, err.write_end, 2);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// Reads both pipes together until both end, so that a child filling one of them never
// waits on us while we wait on the other.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    std::array<char, 4096> buffer;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else {
                fds[i].fd = -1;  // end of stream or a read error: stop polling it
            }
        }
    }
}

int wait_for_exit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // As a shell reports it: 128 plus the number of the signal that ended the process.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

Result<CapturedRun> run_and_capture(const std::string& program,
                                    const std::vector<std::string>& args) {
    auto out = make_pipe();
    if (!out) return fail(out);
    auto err = make_pipe();
    if (!err) {
        close_fd(out->read_end);
        close_fd(out->write_end);
        return fail(err);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    setup.prepare(*out, *err);
    pid_t pid = -1;
    int spawn_error = ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(),
                                     argv.data(), environ);
    close_fd(out->write_end);
    close_fd(err->write_end);
    CapturedRun run;
    if (spawn_error == 0)
        drain(out->read_end, err->read_end, run.standard_output, run.standard_error);
    close_fd(out->read_end);
    close_fd(err->read_end);
    if (spawn_error != 0) return fail(error_text(spawn_error));
    run.exit_code = wait_for_exit(pid);
    return run;
}

}  // namespace quenlark::platform

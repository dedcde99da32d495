#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/os_error.h"
#include "platform/process.h"

extern char** environ;

namespace quenlark::platform {
namespace {

// Between fork and exec only async-signal-safe calls are made: we may be one thread of many.
[[noreturn]] void report_and_exit(int report_fd, int error_number) {
    ssize_t ignored = ::write(report_fd, &error_number, sizeof error_number);
    (void)ignored;
    ::_exit(127);
}

[[noreturn]] void become_application(int report_fd, char* const argv[]) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Only the standard handles are passed on; other descriptors of ours close at exec.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(argv[0], argv, environ);
    report_and_exit(report_fd, errno);
}

// The middle process starts a new session and forks the application, then leaves at once;
// the application is thereby handed to the system's reaper instead of staying our child.
[[noreturn]] void run_middle(int report_fd, char* const argv[]) {
    if (::setsid() < 0) report_and_exit(report_fd, errno);
    pid_t application = ::fork();
    if (application < 0) report_and_exit(report_fd, errno);
    if (application == 0) become_application(report_fd, argv);
    ::_exit(0);
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Zero bytes mean the report pipe was closed by a successful exec; otherwise the child sent
// the error number of the step that failed.
int read_report(int report_fd) {
    int error_number = 0;
    ssize_t got;
    do {
        got = ::read(report_fd, &error_number, sizeof error_number);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error_number)) return error_number;
    return 0;
}

}  // namespace

Result<void> spawn_detached(const std::filesystem::path& executable) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno_error();
    std::string program = executable.string();
    char* argv[] = {program.data(), nullptr};

    pid_t middle = ::fork();
    if (middle < 0) {
        int error_number = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(error_text(error_number));
    }
    if (middle == 0) {
        ::close(report[0]);
        run_middle(report[1], argv);
    }
    ::close(report[1]);
    reap(middle);
    int error_number = read_report(report[0]);
    ::close(report[0]);
    if (error_number != 0) return fail(error_text(error_number));
    return {};
}

}  // namespace quenlark::platform

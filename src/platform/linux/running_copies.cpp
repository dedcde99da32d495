#include "platform/running_copies.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/path_inside.h"

namespace quenlark::platform {
namespace {

bool owned_by_current_user(const std::filesystem::path& proc_entry) {
    struct stat info {};
    return ::stat(proc_entry.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// The executable's path; the kernel appends " (deleted)" when the file was replaced.
std::filesystem::path executable_of(const std::filesystem::path& proc_entry) {
    std::error_code error;
    std::string path = std::filesystem::read_symlink(proc_entry / "exe", error);
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    return path;
}

// The other processes of this user, by number and /proc entry.
template <class Visit>
void for_each_own_process(Visit visit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string pid_text = entry.path().filename();
        pid_t pid = 0;
        auto [end, parse_error] =
            std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
        if (parse_error != std::errc{} || end != pid_text.data() + pid_text.size()) continue;
        if (pid == ::getpid() || !owned_by_current_user(entry.path())) continue;
        visit(pid, entry.path());
    }
}

int signal_through(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// A pidfd holds on to the process itself, and its signals reach that process or none. The
// process is alive both when the pidfd is opened and after /proc was read (signal 0), so its
// number cannot have passed to another process in between: what was read was its own.
void stop_if_inside(pid_t pid, const std::filesystem::path& proc_entry,
                    const std::filesystem::path& folder) {
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return;
    const bool inside = lies_inside(executable_of(proc_entry), folder);
    if (inside && signal_through(pidfd, 0) == 0 && signal_through(pidfd, SIGKILL) == 0) {
        // Readable once the process has ended; a moment is enough for a killed process.
        pollfd ended{pidfd, POLLIN, 0};
        ::poll(&ended, 1, 2000);
    }
    ::close(pidfd);
}

}  // namespace

void stop_processes_named(std::string_view executable_name) {
    for_each_own_process([&](pid_t pid, const std::filesystem::path& proc_entry) {
        if (executable_of(proc_entry).filename() == executable_name) ::kill(pid, SIGKILL);
    });
}

void stop_processes_in(const std::filesystem::path& folder) {
    for_each_own_process([&](pid_t pid, const std::filesystem::path& proc_entry) {
        stop_if_inside(pid, proc_entry, folder);
    });
}

}  // namespace quenlark::platform

#include "platform/running_copies.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace quenlark::platform {
namespace {

bool owned_by_current_user(const std::filesystem::path& proc_entry) {
    struct stat info {};
    return ::stat(proc_entry.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// The executable's file name; the kernel appends " (deleted)" when the file was replaced.
std::string executable_name_of(const std::filesystem::path& proc_entry) {
    std::error_code error;
    std::string name = std::filesystem::read_symlink(proc_entry / "exe", error).filename();
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size() && name.ends_with(kDeleted))
        name.resize(name.size() - kDeleted.size());
    return name;
}

}  // namespace

void stop_processes_named(std::string_view executable_name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string pid_text = entry.path().filename();
        pid_t pid = 0;
        auto [end, parse_error] =
            std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
        if (parse_error != std::errc{} || end != pid_text.data() + pid_text.size()) continue;
        if (pid == ::getpid() || !owned_by_current_user(entry.path())) continue;
        if (executable_name_of(entry.path()) == executable_name) ::kill(pid, SIGKILL);
    }
}

}  // namespace quenlark::platform

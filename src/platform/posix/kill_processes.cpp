/*
 * Walks the process directories in /proc and sends SIGKILL to those of the current user whose
 * executable has the given file name, leaving out the calling process. Nothing is reported back: a
 * process that has ended or cannot be inspected is passed over, and an error in reading /proc ends
 * the walk.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/process.h"

namespace quenlark::platform {
namespace {

// Keeps entries such as "self" or "meminfo" away from std::stol, which throws on text without a
// number.
bool is_process_id(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool owned_by_us(const std::filesystem::path& process_dir) {
    struct stat info {};
    return ::stat(process_dir.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// The file name of the process's executable; the kernel marks a replaced or removed file
// with a suffix, which is not part of the name.
std::string executable_name(const std::filesystem::path& process_dir) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(process_dir / "exe", error);
    // An unreadable link gives an empty name, which does not match a non-empty one.
    if (error) return {};
    std::string name = target.filename().string();
    const std::string deleted = " (deleted)";
    // "tool (deleted)" has 14 characters and is cut by 10 to "tool"; a name that is nothing but
    // the suffix stays whole.
    if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    return name;
}

}  // namespace

void kill_processes_named(std::string_view name) {
    std::error_code error;
    const std::string self = std::to_string(::getpid());
    std::filesystem::directory_iterator entry("/proc", error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::string pid = entry->path().filename().string();
        if (!is_process_id(pid) || pid == self) continue;
        if (!owned_by_us(entry->path()) || executable_name(entry->path()) != name) continue;
        ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    }
}

}  // namespace quenlark::platform

#include "log/install_log.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>

#include "log/log_file_name.h"
#include "log/redaction.h"
#include "platform/known_folders.h"
#include "platform/own_executable.h"
#include "platform/private_file.h"

namespace quenlark::log {
namespace fs = std::filesystem;
namespace {

struct Sink {
    std::mutex mutex;
    std::optional<fs::path> file;
    std::chrono::steady_clock::time_point start;
};

Sink& sink() {
    static Sink instance;
    return instance;
}

// Line ends inside a text would pass for a line of their own.
std::string line_for(std::chrono::steady_clock::duration elapsed, std::string_view text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", std::chrono::duration<double>(elapsed).count());
    std::string line = stamp;
    for (char c : without_user_info(text)) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    line += '\n';
    return line;
}

std::optional<fs::path> default_file(std::string_view kind,
                                     std::chrono::system_clock::time_point start) {
    auto dir = folder();
    if (!dir || !platform::make_private_folders(*dir)) return std::nullopt;
    return *dir / log_file_name(kind, start, platform::own_process_id());
}

}  // namespace

std::optional<fs::path> folder() { return platform::log_folder(); }

std::optional<fs::path> open(const fs::path& file, std::string_view kind) {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.file) return s.file;
    s.start = std::chrono::steady_clock::now();
    auto wall = std::chrono::system_clock::now();
    std::error_code error;
    std::optional<fs::path> target =
        file.empty() ? default_file(kind, wall) : std::optional(fs::absolute(file, error));
    if (!target || error) return std::nullopt;
    std::string first = "log of this " + std::string(kind) + " run, process " +
                        std::to_string(platform::own_process_id()) + ", started " + utc_stamp(wall);
    if (!platform::write_private_file(*target, line_for({}, first))) return std::nullopt;
    s.file = target;
    if (file.empty()) remove_old_logs(target->parent_path(), *target);
    return s.file;
}

void event(std::string_view text) {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    if (!s.file) return;
    (void)platform::append_private_file(*s.file,
                                        line_for(std::chrono::steady_clock::now() - s.start, text));
}

std::optional<fs::path> path() {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    return s.file;
}

void close() {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.file.reset();
}

}  // namespace quenlark::log

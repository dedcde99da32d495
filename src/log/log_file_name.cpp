#include "log/log_file_name.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/utf8.h"

namespace quenlark::log {
namespace fs = std::filesystem;

std::string utc_stamp(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    auto day = floor<days>(moment);
    year_month_day date{day};
    hh_mm_ss time{floor<seconds>(moment - day)};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return stamp;
}

std::string log_file_name(std::string_view kind, std::chrono::system_clock::time_point start,
                          unsigned long process_id) {
    return std::string(kind) + "-" + utc_stamp(start) + "-" + std::to_string(process_id) + ".log";
}

namespace {

bool all_of_class(std::string_view text, bool (*in_class)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), in_class);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string log_name_order(std::string_view name) {
    constexpr std::string_view suffix = ".log";
    std::size_t dash = name.find('-');
    // kind "-" 8 digits "T" 6 digits "Z-" digits ".log"
    if (dash == std::string_view::npos || !name.ends_with(suffix)) return {};
    std::string_view kind = name.substr(0, dash);
    std::string_view rest = name.substr(dash + 1, name.size() - dash - 1 - suffix.size());
    if (!all_of_class(kind, is_lower) || rest.size() < 18 || rest[8] != 'T' ||
        rest.substr(15, 2) != "Z-" || !all_of_class(rest.substr(0, 8), is_digit) ||
        !all_of_class(rest.substr(9, 6), is_digit) || !all_of_class(rest.substr(17), is_digit))
        return {};
    return std::string(rest);
}

void remove_old_logs(const fs::path& folder, const fs::path& own, std::size_t keep) {
    std::vector<std::pair<std::string, fs::path>> logs;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string order = log_name_order(platform::path_text(it->path().filename()));
        if (order.empty() || it->path().filename() == own.filename()) continue;
        // Only a plain file of ours: a link or a folder under our name is not removed.
        std::error_code unknown;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), unknown)) || unknown) continue;
        logs.emplace_back(std::move(order), it->path());
    }
    // The running log is the newest and counts as one of those kept.
    if (keep == 0 || logs.size() < keep) return;
    std::sort(logs.begin(), logs.end());
    for (std::size_t i = 0; i + keep <= logs.size(); ++i) {
        std::error_code ignored;
        fs::remove(logs[i].second, ignored);
    }
}

}  // namespace quenlark::log

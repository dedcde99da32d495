/*
 * Builds each log line once and sends it two ways: trimmed to standard error and untrimmed to the
 * log file.
 */
#include "commands/shortcuts/shortcut_log.h"

#include <array>
#include <cstdio>

#include "commands/shortcuts/shortcut_text.h"
#include "platform/private_file.h"
#include "platform/standard_error.h"

namespace quenlark::commands {

std::string log_time_stamp(std::chrono::system_clock::time_point now) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    if (seconds < 0) seconds = 0;
    std::array<char, 16> text;
    // The remainders drop whole days: 90061 seconds, a day plus 01:01:01, prints as "01:01:01".
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text.data();
}

void write_shortcut_log(const std::filesystem::path& log_file, std::string_view message,
                        const Clock& clock) {
    std::string line = "[" + log_time_stamp(clock()) + "] ";
    line.append(message);
    line += '\n';
    // Trimming also takes the line feed off, so one is added back.
    platform::write_standard_error(trimmed(line) + "\n");
    // The result is dropped so that a log fault cannot end a shortcut attempt.
    if (!log_file.empty()) (void)platform::append_private_file(log_file, line);
}

}  // namespace quenlark::commands

/*
 * Checks how shortcut log lines are stamped, stored and echoed. A time point becomes an hh:mm:ss
 * stamp in UTC, and write_shortcut_log puts that stamp in front of the message, appends the line
 * to a file and repeats it on standard error. The clock is passed in as a callable, so the tests
 * fix the time and compare exact text. A file that cannot be opened must not stop the echo.
 */
#include "commands/shortcuts/shortcut_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/read_file.h"
#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using quenlark::commands::log_time_stamp;
using quenlark::commands::write_shortcut_log;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

TEST(ShortcutLog, StampsTheUtcTimeOfDay) {
    // The local time zone must not matter.
    ScopedEnvironment environment;
    environment.set("TZ", "Asia/Shanghai");
    const sys_days day = 2024y / May / 1;
    // Fractions are cut, not rounded: 23:59:59.999 stays 23:59:59. Times before 1970 give 00:00:00
    // instead of their own time of day.
    struct Row {
        system_clock::time_point now;
        std::string stamp;
    } rows[] = {
        {day + 23h + 30min - 8h, "15:30:00"},  // 23:30 at UTC+8
        {day + 23h + 59min + 59s + 999ms, "23:59:59"},
        {day, "00:00:00"},
        {system_clock::time_point(), "00:00:00"},
        {sys_days(1969y / December / 31) + 23h + 59min + 59s, "00:00:00"},  // before 1970
        {sys_days(1900y / January / 1) + 12h, "00:00:00"},
    };
    for (const auto& row : rows) EXPECT_EQ(log_time_stamp(row.now), row.stamp);
}

TEST(ShortcutLog, AppendsEachLineAndEchoesItTrimmed) {
    ScratchDir dir("shortcut_log");
    fs::path log = dir.path() / "quenlark_shortcut_log.txt";
    auto clock = [] { return sys_days(2024y / May / 1) + 7h + 5min + 9s; };

    testing::internal::CaptureStderr();
    write_shortcut_log(log, "first", clock);
    write_shortcut_log(log, "second line  \t", clock);
    std::string echoed = testing::internal::GetCapturedStderr();

    // The second call appends after the first. The file keeps the trailing blanks and tab of the
    // message, while the echo drops them.
    EXPECT_EQ(read_file(log), "[07:05:09] first\n[07:05:09] second line  \t\n");
    EXPECT_EQ(echoed, "[07:05:09] first\n[07:05:09] second line\n");
}

TEST(ShortcutLog, AnUnwritableFileIsIgnored) {
    ScratchDir dir("shortcut_log_unwritable");
    auto clock = [] { return system_clock::time_point(); };
    testing::internal::CaptureStderr();
    // A directory and an empty path both fail to open as a file, yet each message is still echoed.
    write_shortcut_log(dir.path(), "into a directory", clock);
    write_shortcut_log(fs::path(), "no file at all", clock);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[00:00:00] into a directory\n[00:00:00] no file at all\n");
}

}  // namespace

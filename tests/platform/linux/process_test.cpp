#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_environment.h"

using quenlark::platform::run_and_capture;
using quenlark::platform::spawn_detached;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

TEST(RunAndCapture, PassesEachArgumentAsItIs) {
    auto run = run_and_capture("printf", {"[%s]", "two words", "'single' \"double\"", "", "$HOME"});
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->standard_output, "[two words]['single' \"double\"][][$HOME]");
    EXPECT_EQ(run->exit_code, 0);
}

TEST(RunAndCapture, GivesExitCodesAndSignalsAs128PlusTheNumber) {
    struct Row {
        std::string script;
        int exit_code;
    } rows[] = {{"exit 0", 0},
                {"exit 3", 3},
                {"exit 255", 255},
                {"kill -TERM $$", 143},
                {"kill -KILL $$", 137}};
    for (const auto& row : rows) {
        auto run = run_and_capture("sh", {"-c", row.script});
        ASSERT_TRUE(run.ok()) << run.error();
        EXPECT_EQ(run->exit_code, row.exit_code) << row.script;
    }
}

TEST(RunAndCapture, DrainsBothOutputsTogetherWithEmptyInput) {
    // Far more than a pipe holds on each stream, interleaved, after reading standard input:
    // draining one stream after the other, or leaving input open, would hang here.
    auto run = run_and_capture(
        "sh", {"-c",
               "cat; i=0; while [ $i -lt 200 ]; do "
               "head -c 8192 /dev/zero | tr '\\0' o; head -c 8192 /dev/zero | tr '\\0' e >&2; "
               "i=$((i+1)); done"});
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->standard_output, std::string(200 * 8192, 'o'));
    EXPECT_EQ(run->standard_error, std::string(200 * 8192, 'e'));
}

TEST(RunAndCapture, SearchesOnlyThePathAndReportsWhyAProgramCannotStart) {
    ScratchDir dir("run_and_capture_path");
    ScopedEnvironment environment;
    environment.set("PATH", dir.path().string());
    auto missing = run_and_capture("sh", {"-c", "exit 0"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(SpawnDetached, ReportsWhyAProgramCannotStart) {
    ScratchDir dir("spawn_detached");
    auto missing = spawn_detached(dir.path() / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    auto directory = spawn_detached(dir.path());
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error(), "Permission denied");
}

}  // namespace

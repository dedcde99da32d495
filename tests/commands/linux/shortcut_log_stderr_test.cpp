#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "commands/shortcuts/shortcut_log.h"
#include "support/read_file.h"
#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using quenlark::commands::write_shortcut_log;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ScratchDir;

namespace {

// A pipe nobody reads, then no stream at all: the lines still reach the file, and the
// process lives on (a broken pipe would otherwise end it).
TEST(ShortcutLog, ABrokenOrMissingStandardErrorIsIgnored) {
    ScratchDir dir("shortcut_log_broken_stderr");
    fs::path log = dir.path() / "quenlark_shortcut_log.txt";
    pid_t child = ::fork();
    if (child == 0) {
        auto clock = [] { return system_clock::time_point(); };
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) ::_exit(2);
        ::close(pipe_ends[0]);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        ::close(pipe_ends[1]);
        write_shortcut_log(log, "into a broken pipe", clock);
        ::close(STDERR_FILENO);
        write_shortcut_log(log, "into no stream", clock);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "");
    EXPECT_EQ(read_file(log), "[00:00:00] into a broken pipe\n[00:00:00] into no stream\n");
}

}  // namespace

// launch_app with a stub application that records where and under whom it runs.

#include "commands/launch.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::commands::launch_app;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

// Waits for the go-file (so that it provably outlives its starter), then records its
// working directory, parent, session, argument count and an inherited variable.
const char* kStub = R"(#!/bin/sh
PATH=/usr/bin:/bin
while [ ! -e "$QL_GO" ]; do sleep 0.02; done
set -- $(cut -d' ' -f4,6 /proc/$$/stat) "$#"
printf '%s\n%s\n%s\n%s\n%s\n%s\n' "$PWD" "$$" "$1" "$2" "$3" "$QL_MARK" > "$QL_RECORD.tmp"
mv "$QL_RECORD.tmp" "$QL_RECORD"
)";

// Orphaned descendants come back to this test process instead of the system's reaper, so
// that the test can see how they end.
class Subreaper {
public:
    // The setting belongs to the whole process, so the destructor takes it back; otherwise later
    // tests would adopt orphans as well.
    Subreaper() { EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// With WNOHANG, waitpid returns 0 for a child that still runs and the pid of one that has ended;
// ECHILD comes when there is no child at all. An ended child is reaped by the call but still
// counts as left.
bool no_children_left() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

struct StarterReport {
    std::string launch_error;  // empty on success
    bool children_left = false;
};

// Runs launch_app in a child process that stands for the installer: it starts in `cwd`,
// reports, and ends at once.
StarterReport launch_from_starter(const fs::path& cwd, const std::string& install_path,
                                  pid_t& starter) {
    int report[2];
    EXPECT_EQ(::pipe(report), 0);
    starter = ::fork();
    if (starter == 0) {
        ::close(report[0]);
        // If chdir fails this "?" is sent as it is; being different from "0", it reads as
        // children_left and fails the test.
        std::string text = "?";
        if (::chdir(cwd.c_str()) == 0) {
            auto launched = launch_app(install_path);
            // The first character carries the child check, the rest the launch error, so plain "0"
            // means success with nothing left behind. The check has to run here, because a process
            // can wait only for its own children.
            text = std::string(no_children_left() ? "0" : "1") + (launched ? "" : launched.error());
        }
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    // End of file comes once every copy of the write end is closed, which is why the parent closes
    // its own first. A started application that kept the descriptor would hold this loop up, as it
    // waits for a go-file written only later.
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(report[0]);
    ::waitpid(starter, nullptr, 0);
    return {text.substr(1), text.substr(0, 1) != "0"};
}

// Polls up to 1000 times at 10 ms, about ten seconds. The stub moves a finished file into place,
// so a file that exists is complete; after a timeout the result is empty and the caller's checks
// fail.
std::string wait_for(const fs::path& file) {
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LaunchApp, StartsDetachedInTheStartersDirectoryAndOutlivesIt) {
    Subreaper subreaper;
    ScratchDir dir("launch");
    // The executable lies in an app folder below the install path here, while the failure test
    // puts it straight into that path; launch_app has to find it in both places.
    fs::path exe = dir.path() / "install" / "app" / "quenlark-desktop.exe";
    fs::create_directories(exe.parent_path());
    std::ofstream(exe) << kStub;
    fs::permissions(exe, fs::perms::owner_all);
    fs::create_directories(dir.path() / "starter cwd");
    // The variables are set before the fork, so that the starter, and through it the stub,
    // inherits them.
    ScopedEnvironment environment;
    environment.set("QL_GO", (dir.path() / "go").string());
    environment.set("QL_RECORD", (dir.path() / "record").string());
    environment.set("QL_MARK", "inherited");

    pid_t starter = 0;
    StarterReport report =
        launch_from_starter(dir.path() / "starter cwd", (dir.path() / "install").string(), starter);
    EXPECT_EQ(report.launch_error, "");
    EXPECT_FALSE(report.children_left) << "the starter kept a child after launch_app returned";
    // The starter has ended; only now may the application go on.
    std::ofstream(dir.path() / "go") << "";

    // The lines come in the order in which the stub prints them: its directory, its own pid,
    // fields 4 and 6 of its stat file (parent and session), the argument count and QL_MARK.
    std::istringstream record(wait_for(dir.path() / "record"));
    std::string cwd, pid, parent, session, arguments, mark;
    std::getline(record, cwd);
    std::getline(record, pid);
    std::getline(record, parent);
    std::getline(record, session);
    std::getline(record, arguments);
    std::getline(record, mark);
    EXPECT_EQ(cwd, (dir.path() / "starter cwd").string());
    EXPECT_NE(parent, std::to_string(starter));
    EXPECT_EQ(parent, std::to_string(::getpid())) << "handed to the reaper, not kept";
    // A forked process stays in its parent's session, so a different one shows that the
    // application was given a session of its own.
    EXPECT_NE(session, std::to_string(::getsid(0)));
    EXPECT_EQ(arguments, "0");
    EXPECT_EQ(mark, "inherited");

    // std::stoi throws on an empty string, which is what a missing record would leave here.
    ASSERT_FALSE(pid.empty());
    int status = 0;
    // This wait works only because the orphan has become a child of this process. It also reaps
    // the stub, without which the last check could not hold.
    EXPECT_EQ(::waitpid(std::stoi(pid), &status, 0), std::stoi(pid));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(no_children_left());
}

TEST(LaunchApp, ReportsWhyTheExecutableCannotStart) {
    Subreaper subreaper;
    ScratchDir dir("launch_failures");
    struct Row {
        std::string name;
        std::string cause;
    } rows[] = {
        {"directory", "Permission denied"},
        {"not-executable", "Permission denied"},
        {"not-a-program", "Exec format error"},
    };
    // exec answers EACCES both for a directory and for a file without execute permission, hence
    // the same cause in the first two rows.
    fs::create_directories(dir.path() / "directory" / "quenlark-desktop.exe");
    fs::create_directories(dir.path() / "not-executable");
    std::ofstream(dir.path() / "not-executable" / "quenlark-desktop.exe") << "#!/bin/sh\n";
    fs::create_directories(dir.path() / "not-a-program");
    // The first byte is that of an ELF file but the rest of the signature is wrong, and there is
    // no "#!" line, so the kernel refuses the format even though the file may be executed.
    std::ofstream(dir.path() / "not-a-program" / "quenlark-desktop.exe") << "\x7f"
                                                                            "garbage";
    fs::permissions(dir.path() / "not-a-program" / "quenlark-desktop.exe", fs::perms::owner_all);

    for (const auto& row : rows) {
        auto launched = launch_app((dir.path() / row.name).string());
        ASSERT_FALSE(launched.ok()) << row.name;
        EXPECT_EQ(launched.error(), "Failed to launch: " + row.cause) << row.name;
        // The process that failed to become the application was handed on, not kept.
        int status = 0;
        // The exec fails in a process that has already been forked. Besides the error text, each
        // row must therefore yield one orphan that ended with status 127, and it is reaped here so
        // that the next row starts without children.
        EXPECT_GT(::waitpid(-1, &status, 0), 0) << row.name;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127) << row.name;
        EXPECT_TRUE(no_children_left()) << row.name;
    }
}

TEST(LaunchApp, ReportsAMissingExecutableWithThePathAsGiven) {
    ScratchDir dir("launch_missing");
    // The second path is an existing folder without the executable; its "/./" must come back
    // unchanged in the message, not normalised.
    for (std::string path : {(dir.path() / "nowhere").string(), dir.path().string() + "/./"}) {
        auto launched = launch_app(path);
        ASSERT_FALSE(launched.ok());
        EXPECT_EQ(launched.error(), "Cannot find quenlark-desktop.exe in " + path);
    }
}

}  // namespace

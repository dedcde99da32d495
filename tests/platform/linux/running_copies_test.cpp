#include "platform/running_copies.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

pid_t start(const fs::path& program) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Until the child has replaced its image, /proc still shows the test program.
void wait_for_exec(pid_t pid, const fs::path& program) {
    fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 500; ++i) {
        std::error_code error;
        if (fs::read_symlink(exe, error) == program) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The exit signal of a child, waiting at most a few seconds.
int exit_signal(pid_t pid) {
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

TEST(RunningCopies, StopsProcessesWithThatExecutableNameOnly) {
    fs::path dir = fs::path(testing::TempDir()) / ("running_copies_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file("/bin/sleep", dir / "quenlark-desktop.exe", fs::copy_options::overwrite_existing);
    fs::copy_file("/bin/sleep", dir / "quenlark-desktop.exe.bak",
                  fs::copy_options::overwrite_existing);

    pid_t target = start(dir / "quenlark-desktop.exe");
    pid_t bystander = start(dir / "quenlark-desktop.exe.bak");
    wait_for_exec(target, dir / "quenlark-desktop.exe");
    wait_for_exec(bystander, dir / "quenlark-desktop.exe.bak");

    quenlark::platform::stop_processes_named("quenlark-desktop.exe");

    EXPECT_EQ(exit_signal(target), SIGKILL);
    EXPECT_EQ(::kill(bystander, 0), 0) << "a differently named program was stopped";
    ::kill(bystander, SIGTERM);
    EXPECT_EQ(exit_signal(bystander), SIGTERM);
}

// The uninstaller's rule: the folder decides, not the name, so another installation's copy
// of the same program keeps running.
TEST(RunningCopies, StopsProcessesInsideTheFolderOnly) {
    fs::path dir = fs::path(testing::TempDir()) / ("running_in_" + std::to_string(::getpid()));
    for (const char* folder : {"Quenlark/quenlark", "Elsewhere"}) {
        fs::create_directories(dir / folder);
        fs::copy_file("/bin/sleep", dir / folder / "quenlark-desktop.exe",
                      fs::copy_options::overwrite_existing);
    }
    const fs::path inside = dir / "Quenlark" / "quenlark" / "quenlark-desktop.exe";
    const fs::path outside = dir / "Elsewhere" / "quenlark-desktop.exe";
    pid_t target = start(inside);
    pid_t bystander = start(outside);
    wait_for_exec(target, inside);
    wait_for_exec(bystander, outside);

    quenlark::platform::stop_processes_in(dir / "Quenlark");

    EXPECT_EQ(exit_signal(target), SIGKILL);
    EXPECT_EQ(::kill(bystander, 0), 0) << "a copy outside the folder was stopped";
    ::kill(bystander, SIGTERM);
    EXPECT_EQ(exit_signal(bystander), SIGTERM);
    fs::remove_all(dir);
}

// launch_app with the test program standing for the application: started with no argument,
// it writes its current directory into "launched.txt" beside itself.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "commands/launch.h"
#include "platform/utf8.h"
#include "platform/win32/test_child_program.h"
#include "support/read_file.h"

namespace fs = std::filesystem;
using quenlark::commands::launch_app;
using quenlark::platform::path_from_text;
using quenlark::platform::path_text;
using quenlark::testing_support::read_file;
using quenlark::testing_support::TestChild;

namespace {

std::string wait_for(const fs::path& file) {
    for (int i = 0; i < 1000 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The file appears before its text is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return read_file(file);
}

TEST(LaunchApp, StartsTheExecutableOneLevelDownInOurDirectory) {
    TestChild child("launch_app", "quenlark-desktop.exe");
    fs::path install = child.dir() / "install";
    fs::path app = install / path_from_text("Quenlark 应用");
    fs::create_directories(app);
    fs::create_directories(install / "empty");
    fs::copy_file(child.program(), app / "quenlark-desktop.exe");

    auto launched = launch_app(path_text(install));
    ASSERT_TRUE(launched.ok()) << launched.error();
    EXPECT_EQ(path_from_text(wait_for(app / "launched.txt")), fs::current_path());
}

TEST(LaunchApp, ReportsAMissingOrUnstartableExecutable) {
    TestChild child("launch_app_failures", "unused.exe");
    fs::path nowhere = child.dir() / "nowhere";
    auto missing = launch_app(nowhere.string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Cannot find quenlark-desktop.exe in " + nowhere.string());

    // Found, as a directory of that name counts, and then refused by the system.
    fs::create_directories(child.dir() / "directory" / "quenlark-desktop.exe");
    // Not a program at all.
    fs::create_directories(child.dir() / "text");
    { std::ofstream(child.dir() / "text" / "quenlark-desktop.exe") << "just text"; }
    for (const char* name : {"directory", "text"}) {
        auto refused = launch_app((child.dir() / name).string());
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error().rfind("Failed to launch: ", 0), 0u) << refused.error();
        EXPECT_GT(refused.error().size(), std::string("Failed to launch: ").size()) << name;
    }
}

}  // namespace

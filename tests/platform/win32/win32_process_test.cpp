#include <gtest/gtest.h>
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/running_copies.h"
#include "platform/win32/command_line.h"
#include "platform/win32/os_error.h"
#include "platform/win32/test_child_program.h"

namespace fs = std::filesystem;
using namespace quenlark::platform;
using quenlark::testing_support::TestChild;

namespace {

int processes_named(const std::wstring& image) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry))
        count += ::_wcsicmp(entry.szExeFile, image.c_str()) == 0;
    ::CloseHandle(snapshot);
    return count;
}

TEST(CommandLine, QuotesOnlyWhatNeedsIt) {
    struct Row {
        std::wstring argument;
        std::wstring quoted;
    } rows[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"C:\\dir\\", L"C:\\dir\\"},
        {L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
    };
    for (const auto& row : rows) EXPECT_EQ(quoted_argument(row.argument), row.quoted);
}

class RunAndCapture : public testing::Test {
protected:
    TestChild child{"run_and_capture", "qlchild.exe"};
};

// The child splits its command line with the system's own rules and prints what it got.
TEST_F(RunAndCapture, PassesEachArgumentAsItIs) {
    auto run =
        run_and_capture("qlchild", {"args", "two words", "'single' \"double\"", "", "%PATH%",
                                    "C:\\my dir\\", "a\\\\\"b\\", "\xE6\x95\xB0\xE6\x8D\xAE"});
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->standard_output,
              "[two words]['single' \"double\"][][%PATH%][C:\\my dir\\][a\\\\\"b\\]"
              "[\xE6\x95\xB0\xE6\x8D\xAE]");
    EXPECT_EQ(run->exit_code, 0);
}

TEST_F(RunAndCapture, GivesExitCodesAsSignedNumbers) {
    struct Row {
        const char* code;
        int exit_code;
    } rows[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"0xFFFFFFFF", -1}, {"0xC0000005", -1073741819}};
    for (const auto& row : rows) {
        auto run = run_and_capture("qlchild", {"exit", row.code});
        ASSERT_TRUE(run.ok()) << run.error();
        EXPECT_EQ(run->exit_code, row.exit_code) << row.code;
    }
}

TEST_F(RunAndCapture, DrainsBothOutputsTogether) {
    // Far more than a pipe holds on each stream, interleaved: reading one stream after the
    // other would hang here.
    auto run = run_and_capture("qlchild", {"flood", "200"});
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->standard_output, std::string(200 * 8192, 'o'));
    EXPECT_EQ(run->standard_error, std::string(200 * 8192, 'e'));
}

// The child's end ends the capture, although a program it started still holds its outputs:
// the capture is back while that program still runs. That program ends by itself.
TEST_F(RunAndCapture, EndsWithTheChildNotWithItsOutputs) {
    auto run = run_and_capture("qlchild", {"leave", "20"});
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->standard_output, "left");
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(processes_named(L"qlchild.exe"), 1);
}

TEST_F(RunAndCapture, SearchesOnlyThePathAndReportsWhyAProgramCannotStart) {
    auto missing = run_and_capture("quenlark-no-such-program", {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), error_text(ERROR_FILE_NOT_FOUND));
    // A program that only the current directory holds is not found.
    fs::path saved = fs::current_path();
    fs::current_path(child.dir());
    child.set_path(fs::temp_directory_path());
    auto in_current = run_and_capture("qlchild", {"exit", "0"});
    fs::current_path(saved);
    ASSERT_FALSE(in_current.ok());
    EXPECT_EQ(in_current.error(), error_text(ERROR_FILE_NOT_FOUND));
}

TEST(SpawnDetached, StartsTheProgramInOurCurrentDirectory) {
    TestChild child("spawn_detached", "quenlark-desktop.exe");
    fs::path report = child.dir() / "launched.txt";
    ASSERT_TRUE(spawn_detached(child.program()).ok());
    for (int i = 0; i < 1000 && !fs::exists(report); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ifstream in(report, std::ios::binary);
    std::string cwd{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(fs::path(cwd), fs::current_path());

    auto missing = spawn_detached(child.dir() / "missing.exe");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), error_text(ERROR_FILE_NOT_FOUND));
    // Windows says access is denied, Wine that the handle is invalid: a cause, either way.
    auto directory = spawn_detached(child.dir());
    ASSERT_FALSE(directory.ok());
    EXPECT_FALSE(directory.error().empty());
}

// Starts the two programs, stops as `stop` does, and checks that only the first ended.
void expect_only_target_stopped(const std::string& bystander_scratch,
                                const std::string& bystander_name,
                                const std::function<void(const TestChild& target)>& stop) {
    TestChild target("running_copies", "quenlark-desktop.exe");
    TestChild bystander(bystander_scratch, bystander_name);
    HANDLE running = target.start({"sleep", "60"});
    HANDLE other = bystander.start({"sleep", "60"});
    ASSERT_NE(running, nullptr);
    ASSERT_NE(other, nullptr);

    stop(target);

    EXPECT_EQ(::WaitForSingleObject(running, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the other program was stopped";
    ::TerminateProcess(other, 0);
    ::CloseHandle(running);
    ::CloseHandle(other);
}

TEST(RunningCopies, StopsProcessesWithThatImageNameOnly) {
    expect_only_target_stopped(
        "running_copies_other", "quenlark-desktop2.exe",
        [](const TestChild&) { stop_processes_named("quenlark-desktop.exe"); });
}

// The uninstaller's rule: the folder decides, not the name, so another installation's copy
// of the same program keeps running (its folder's name even begins like the target's).
TEST(RunningCopies, StopsProcessesInsideTheFolderOnly) {
    expect_only_target_stopped("running_copies_other", "quenlark-desktop.exe",
                               [](const TestChild& target) { stop_processes_in(target.dir()); });
}

}  // namespace

// create_shortcuts and launch_app as the page calls them: registered, synchronous, answering
// null through the bridge, refused before any work when an argument is wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/command_table.h"
#include "commands/shortcuts/shortcut_sandbox.h"
#include "shell/bridge/dispatcher.h"

namespace quenlark {
namespace {

namespace fs = std::filesystem;
using shell::Json;
using testing_support::read_file;
using testing_support::ShortcutSandbox;

// Synchronous commands settle inside the call; nothing may be queued or emitted.
struct NothingAsync final : shell::TaskRunner, shell::MainThread, shell::EventSink {
    // All three overrides record a failure and then return normally, so a misbehaving command
    // shows up as a failed test, not a crash or a hang.
    void run_task(std::function<void()>) override { ADD_FAILURE() << "a task was started"; }
    void post(std::function<void()>) override { ADD_FAILURE() << "a job was posted"; }
    Result<void> emit(std::string_view, const Json&) override {
        ADD_FAILURE() << "an event was sent";
        return {};
    }
};

// Runs commands from the real application table. The one `nothing` object fills all three
// asynchronous roles, and it is declared before the dispatcher because members are built in
// declaration order.
struct Bridge {
    NothingAsync nothing;
    shell::Dispatcher dispatcher{
        shell::CallKey("k"), application_commands(), {}, nothing, nothing, nothing};

    // The callback writes into a local variable by reference, so it has to run before dispatch
    // returns. If it has not, the empty optional becomes an error result and is not read.
    Result<Json> call(const std::string& name, const Json& args) {
        std::optional<Result<Json>> settled;
        // The key matches the one the dispatcher was built with.
        dispatcher.dispatch({"k", name, args, false},
                            [&](Result<Json> result) { settled.emplace(std::move(result)); });
        if (!settled) return fail("the call did not settle inside the dispatch");
        return std::move(*settled);
    }
};

TEST(ShortcutsAndLaunchCommands, AnswerNullAndRefuseBadArgumentsBeforeAnyWork) {
    ShortcutSandbox sandbox("shortcut_launch_commands");
    fs::path app = sandbox.root() / "Quenlark" / "app";
    fs::create_directories(app);
    fs::path record = sandbox.root() / "started";
    // Despite its .exe name this is a shell script that writes its working directory to the record
    // file. The temporary stream closes at the end of the statement, so the script is complete
    // before it is launched.
    std::ofstream(app / "quenlark-desktop.exe")
        << "#!/bin/sh\necho \"$PWD\" > '" << record.string() << "'\n";
    // A newly written file has no execute permission, and the script needs it to be started.
    fs::permissions(app / "quenlark-desktop.exe", fs::perms::owner_all);
    const std::string install = (sandbox.root() / "Quenlark").string();
    Bridge bridge;

    testing::internal::CaptureStderr();
    Result<Json> made = bridge.call(
        "create_shortcuts",
        {{"installPath", install}, {"createDesktop", true}, {"createStartMenu", false}});
    Result<Json> refused =
        bridge.call("create_shortcuts",
                    {{"installPath", install}, {"createDesktop", 1}, {"createStartMenu", true}});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_TRUE(made->is_null());
    EXPECT_TRUE(fs::exists(sandbox.desktop() / "Quenlark.desktop"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "invalid args `createDesktop` for command `create_shortcuts`: invalid type: integer "
              "`1`, expected a boolean");
    // The refused call asked for this entry and the accepted one did not, so a file here would
    // mean work began before createDesktop was checked.
    EXPECT_FALSE(fs::exists(sandbox.start_menu() / "Quenlark.desktop"));
    // Seven lines of the one shortcut made; the refused call logged nothing.
    std::string log = read_file(sandbox.log_file());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 7);

    Result<Json> missing = bridge.call("launch_app", Json::object());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "invalid args `installPath` for command `launch_app`: command launch_app missing "
              "required key installPath");
    Result<Json> launched = bridge.call("launch_app", {{"installPath", install}});
    ASSERT_TRUE(launched.ok()) << launched.error();
    EXPECT_TRUE(launched->is_null());
    // The script may still be running when the call has answered, so wait up to 500 times 10 ms,
    // about five seconds. The shell creates the file before echo fills it, hence the test for
    // content and not for existence.
    for (int i = 0; i < 500 && read_file(record).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The program is expected to inherit the test's own working directory, not the app folder. The
    // newline comes from echo.
    EXPECT_EQ(read_file(record), fs::current_path().string() + "\n");
}

}  // namespace
}  // namespace quenlark

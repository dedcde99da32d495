// create_shortcuts: the lookup, both locations, and the single warnings line.

#include "commands/shortcuts/shortcuts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/shortcuts/shortcut_sandbox.h"

namespace fs = std::filesystem;
using quenlark::commands::create_shortcuts;
using quenlark::commands::native_shortcut_services;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ShortcutSandbox;

namespace {

// Outcome of one create_shortcuts call, with everything it wrote to standard error, so a test can
// check both together.
struct Run {
    quenlark::Result<void> result;
    std::string standard_error;
};

Run run(const fs::path& install, bool desktop, bool start_menu) {
    // Capture starts before the call and ends after it, with the result held in a local in
    // between. The two capture calls must stay paired, because GoogleTest allows one standard
    // error capture at a time.
    testing::internal::CaptureStderr();
    auto result =
        create_shortcuts(install.string(), desktop, start_menu, native_shortcut_services());
    return {result, testing::internal::GetCapturedStderr()};
}

// The last line written to the standard error stream.
std::string last_line(const std::string& text) {
    // Cuts the final character, taken to be the closing newline, so that rfind meets the newline
    // before the last line: "a\nb\n" becomes "a\nb" and gives "b". With one line only, rfind gives
    // npos, npos + 1 wraps to 0 and the whole body is returned.
    std::string body = text.substr(0, text.size() - 1);
    return body.substr(body.rfind('\n') + 1);
}

fs::path make_executable(const fs::path& dir) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / "quenlark-desktop.exe") << "#!/bin/sh\n";
    return dir / "quenlark-desktop.exe";
}

TEST(CreateShortcuts, RejectsAMissingExecutableBeforeAnyWork) {
    ShortcutSandbox sandbox("shortcuts_missing");
    fs::path install = sandbox.root() / "install";
    fs::create_directories(install / "empty");
    // With both flags false the call still has to fail, which shows that the lookup runs before
    // the flags are considered.
    for (bool wanted : {true, false}) {
        auto outcome = run(install, wanted, wanted);
        ASSERT_FALSE(outcome.result.ok());
        EXPECT_EQ(outcome.result.error(),
                  "Cannot find quenlark-desktop.exe in " + install.string());
        EXPECT_EQ(outcome.standard_error, "");
    }
    // Neither the log nor the desktop folder may exist, so the failure came before any side
    // effect.
    EXPECT_FALSE(fs::exists(sandbox.log_file()));
    EXPECT_FALSE(fs::exists(sandbox.desktop()));
}

TEST(CreateShortcuts, NeitherLocationMeansNoWorkAndNoOutput) {
    ShortcutSandbox sandbox("shortcuts_none");
    // The executable is present, so the lookup succeeds and the quiet success below comes from
    // having no location to serve.
    make_executable(sandbox.root() / "install");
    auto outcome = run(sandbox.root() / "install", false, false);
    EXPECT_TRUE(outcome.result.ok());
    EXPECT_EQ(outcome.standard_error, "");
    EXPECT_FALSE(fs::exists(sandbox.log_file()));
}

TEST(CreateShortcuts, TargetsTheExecutableOfASubdirectoryInBothFolders) {
    ShortcutSandbox sandbox("shortcuts_both");
    fs::path install = sandbox.root() / "install";
    // The executable sits one level below the install folder, in a folder with a space in its
    // name, so the Exec value needs its quotes.
    fs::path exe = make_executable(install / "Quenlark v2");
    auto outcome = run(install, true, true);
    ASSERT_TRUE(outcome.result.ok());
    EXPECT_EQ(outcome.standard_error.find("Shortcut warnings"), std::string::npos);

    // Path is the folder that holds the executable, not the install folder passed to the call.
    std::string entry = "[Desktop Entry]\nType=Application\nName=Quenlark\nExec=\"" + exe.string() +
                        "\"\nPath=" + exe.parent_path().string() + "\nTerminal=false\n";
    for (const fs::path& folder : {sandbox.desktop(), sandbox.start_menu()}) {
        fs::path link = folder / "Quenlark.desktop";
        EXPECT_EQ(read_file(link), entry) << folder;
        // The mask keeps the nine read, write and execute bits and drops special ones such as
        // set-user-ID before comparing.
        EXPECT_EQ(fs::status(link).permissions() & fs::perms::all, fs::perms(0755)) << folder;
    }
    // Seven lines for each shortcut made by the built-in writer.
    std::string log = read_file(sandbox.log_file());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 14);
    EXPECT_NE(log.find("location=desktop"), std::string::npos);
    // The desktop attempt must be logged ahead of the start menu one.
    EXPECT_LT(log.find("location=desktop"), log.find("location=startmenu"));
}

TEST(CreateShortcuts, ADesktopFailureDoesNotStopTheMenuShortcut) {
    ShortcutSandbox sandbox("shortcuts_one_fails");
    make_executable(sandbox.root() / "install");
    // A file where the desktop folder should be.
    std::ofstream(sandbox.desktop()) << "not a folder";
    auto outcome = run(sandbox.root() / "install", true, true);
    // One failed location still gives an ok result; the failure shows up only in the warnings
    // line.
    ASSERT_TRUE(outcome.result.ok());
    EXPECT_TRUE(fs::exists(sandbox.start_menu() / "Quenlark.desktop"));
    // The start menu attempt echoes its log lines to the same stream, so only the last line is
    // compared.
    EXPECT_EQ(last_line(outcome.standard_error),
              "Shortcut warnings: [\"Failed to create shortcut dir '" + sandbox.desktop().string() +
                  "': Not a directory\"]");
}

TEST(CreateShortcuts, ListsBothFailuresEscapedOnOneLine) {
    ShortcutSandbox sandbox("shortcuts_both_fail");
    make_executable(sandbox.root() / "install");
    // No desktop can be known; the menu folder's parent name needs escaping.
    sandbox.environment().unset("HOME");
    sandbox.environment().unset("XDG_CONFIG_HOME");
    fs::path data = sandbox.root() / "say \"hi\"\\\n";
    fs::create_directories(data);
    // A plain file named "applications" blocks creation of the menu folder, which gives the "Not a
    // directory" cause.
    std::ofstream(data / "applications") << "not a folder";
    sandbox.environment().set("XDG_DATA_HOME", data.string());

    auto outcome = run(sandbox.root() / "install", true, true);
    ASSERT_TRUE(outcome.result.ok());
    std::string escaped_data = sandbox.root().string() + "/say \\\"hi\\\"\\\\\\n";
    // The whole stream is compared here, not just its last line: both attempts fail before
    // anything is logged, so the warnings line stands alone, with desktop first.
    EXPECT_EQ(outcome.standard_error,
              "Shortcut warnings: [\"Cannot find desktop directory (location: desktop)\", "
              "\"Failed to create shortcut dir '" +
                  escaped_data + "/applications': Not a directory\"]\n");
    EXPECT_FALSE(fs::exists(sandbox.log_file()));
}

}  // namespace

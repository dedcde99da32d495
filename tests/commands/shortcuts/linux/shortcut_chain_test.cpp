// The method chain of one shortcut attempt, with stub "powershell" and "cscript" programs.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/shortcuts/shortcut_routine.h"
#include "commands/shortcuts/shortcut_sandbox.h"

namespace fs = std::filesystem;
using quenlark::commands::built_in_writer;
using quenlark::commands::create_shortcut;
using quenlark::commands::ShortcutServices;
using quenlark::platform::ShortcutStyle;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ShortcutSandbox;
using quenlark::testing_support::StubBehaviour;

namespace {

// 3723 seconds are 1 * 3600 + 2 * 60 + 3, which the log shows as 01:02:03. With the clock fixed,
// whole log texts can be compared.
ShortcutServices services_at_01_02_03() {
    return {built_in_writer(ShortcutStyle::DesktopEntry),
            [] { return std::chrono::system_clock::time_point(std::chrono::seconds(3723)); }};
}

std::string log_text(const std::vector<std::string>& messages) {
    std::string text;
    for (const auto& message : messages) text += "[01:02:03] " + message + "\n";
    return text;
}

// What the built-in writer meets. TargetMissing leaves the executable out, so its lookup fails;
// LinkIsDirectory puts a directory where the entry should go, so the writing fails.
enum class Method1 { Succeeds, TargetMissing, LinkIsDirectory };

// One attempt: what each method meets, then the log, result and leftovers it must produce. The
// defaults of the last three fields fit an attempt that runs both scripting programs and removes
// its script.
struct ChainCase {
    std::string name;
    Method1 method1;
    // A missing powershell ends the attempt, and cscript is not tried. One that starts but makes
    // no shortcut leads on to cscript.
    std::optional<StubBehaviour> powershell;  // none: not on PATH
    std::optional<StubBehaviour> cscript;
    // Lines after the five head lines; "{G}" stands for the log path.
    std::vector<std::string> lines;
    std::string error;  // empty: success; "{L}" and "{G}" stand for the paths
    // True when cscript cannot be launched: the script has been written by then and stays on disk.
    bool script_left = false;
    bool powershell_runs = true;
    bool cscript_runs = true;
};

const std::string kAnnounce = "Method 1: built-in desktop entry writer";
const std::string kMissingTarget =
    "Method 1 FAILED: desktop entry target lookup error: No such file or directory";
const std::string kMethod2 = "Method 2: PowerShell WScript.Shell COM";
const std::string kMethod3 = "Method 3: VBScript cscript fallback";
const std::string kClosing =
    "Shortcut creation failed for '{L}' (tried built-in desktop entry writer + PowerShell + "
    "VBScript). See log: {G}";

// A scripting method succeeds only with exit code 0 and a shortcut on disk: PowerShell's 0 without
// a file leads on to VBScript, and cscript's 2 with a file still fails. Output is logged trimmed,
// and blank output not at all: "  done \n" gives "stdout: done", while " \t\n" gives no stderr
// line. A program ended by signal 15 is logged as 128 + 15 = 143.
const std::vector<ChainCase> kChainCases = {
    {"BuiltInWriter",
     Method1::Succeeds,
     StubBehaviour{},
     StubBehaviour{},
     {kAnnounce, "Method 1 SUCCESS: .lnk created via built-in desktop entry writer"},
     "",
     false,
     false,
     false},
    {"PowerShellAfterBuildFailure",
     Method1::TargetMissing,
     StubBehaviour{0, true, "  done \n", " \t\n"},
     StubBehaviour{},
     {kAnnounce, kMissingTarget, kMethod2, "Method 2: exit_code=0", "Method 2 stdout: done",
      "Method 2 SUCCESS: .lnk created via PowerShell COM"},
     "",
     false,
     true,
     false},
    {"NoPowerShellEndsTheAttempt",
     Method1::LinkIsDirectory,
     std::nullopt,
     StubBehaviour{},
     {kAnnounce, "Method 1 FAILED: built-in desktop entry writer error: Is a directory", kMethod2,
      "Method 2 FAILED: cannot launch powershell: No such file or directory"},
     "Failed to launch shortcut creation script: No such file or directory",
     false,
     false,
     false},
    {"VBScriptAfterPowerShellMadeNothing",
     Method1::TargetMissing,
     StubBehaviour{0, false},
     StubBehaviour{0, true, "", "warn\n"},
     {kAnnounce, kMissingTarget, kMethod2, "Method 2: exit_code=0", kMethod3,
      "Method 3: exit_code=0", "Method 3 stderr: warn",
      "Method 3 SUCCESS: .lnk created via VBScript"}},
    {"AllFailDespiteAFileWhenExitIsNonZero",
     Method1::TargetMissing,
     StubBehaviour{0, false, "", "Terminated\n", 15},
     StubBehaviour{2, true, "Microsoft VBScript\n"},
     {kAnnounce, kMissingTarget, kMethod2, "Method 2: exit_code=143", "Method 2 stderr: Terminated",
      kMethod3, "Method 3: exit_code=2", "Method 3 stdout: Microsoft VBScript",
      "ALL METHODS FAILED for this shortcut", "Log file saved to: {G}"},
     kClosing},
    {"NoCscriptLeavesTheScript",
     Method1::TargetMissing,
     StubBehaviour{1, false},
     std::nullopt,
     {kAnnounce, kMissingTarget, kMethod2, "Method 2: exit_code=1", kMethod3,
      "Method 3 FAILED: cannot launch cscript: No such file or directory"},
     "Failed to launch VBS script: No such file or directory",
     true,
     true,
     false},
};

// Fills the real paths into an expected text. Both keys are three characters long, which is the 3
// passed to replace. The search starts from the front again after each replacement, so a value
// must not contain its own key, or the loop would not end.
std::string substituted(std::string text, const fs::path& link, const fs::path& log) {
    for (auto [key, value] : {std::pair{"{L}", link.string()}, std::pair{"{G}", log.string()}}) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
            text.replace(at, 3, value);
        }
    }
    return text;
}

class ShortcutChain : public testing::TestWithParam<ChainCase> {};

// Sets the scene from the row, runs one whole attempt, then compares the log file, its echo, the
// result and what is left behind. A row thus also fails on an extra or misplaced log line.
TEST_P(ShortcutChain, LogsEachStepAndEndsAsTheMethodsDecide) {
    const ChainCase& row = GetParam();
    ShortcutSandbox sandbox("shortcut_chain");
    fs::path app = sandbox.root() / "app";
    fs::create_directories(app);
    fs::path exe = app / "quenlark-desktop.exe";
    if (row.method1 != Method1::TargetMissing) std::ofstream(exe) << "#!/bin/sh\n";
    fs::path link = sandbox.desktop() / "Quenlark.desktop";
    if (row.method1 == Method1::LinkIsDirectory) fs::create_directories(link);
    // A stub is installed even in rows where it must not run, so that a program skipped by the
    // chain can be told from one that is missing.
    if (row.powershell) sandbox.add_stub("powershell", *row.powershell);
    if (row.cscript) sandbox.add_stub("cscript", *row.cscript);

    // Each log line is echoed to standard error, so the capture has to begin before the attempt.
    // The echo must equal the file exactly.
    testing::internal::CaptureStderr();
    auto result = create_shortcut(exe, app, "desktop", services_at_01_02_03());
    std::string echoed = testing::internal::GetCapturedStderr();

    std::vector<std::string> lines = {
        "=== create_shortcut start: location=desktop ===", "exe_path: " + exe.string(),
        "install_dir: " + app.string(), "shortcut_path: " + link.string(),
        "shortcut_dir exists: true"};
    for (const auto& line : row.lines) lines.push_back(substituted(line, link, sandbox.log_file()));
    EXPECT_EQ(read_file(sandbox.log_file()), log_text(lines));
    EXPECT_EQ(echoed, log_text(lines));
    if (row.error.empty()) {
        EXPECT_TRUE(result.ok()) << result.error();
        // A plain existence check would accept a directory at this path as well.
        EXPECT_TRUE(fs::is_regular_file(link));
    } else {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), substituted(row.error, link, sandbox.log_file()));
    }
    EXPECT_EQ(fs::exists(sandbox.script_file()), row.script_left);
    // A stub leaves its record when it runs, so a missing record shows that the program was not
    // started.
    EXPECT_EQ(sandbox.stub_record("powershell").has_value(), row.powershell_runs);
    EXPECT_EQ(sandbox.stub_record("cscript").has_value(), row.cscript_runs);
}

TEST(ShortcutChainTempDir, ASharedTempDirIsNotWrittenButTheAttemptGoesOn) {
    ShortcutSandbox sandbox("shortcut_chain_shared_tmp");
    fs::create_directories(sandbox.private_dir());
    // Opens the directory to every user before the attempt, which makes it unfit for the script.
    // Nothing may be written into it, so the steps are checked through the echoed text instead of
    // a log file.
    fs::permissions(sandbox.private_dir(), fs::perms::all);
    // Exit code 0 without a file takes the attempt past PowerShell to method 3. The cscript stub
    // would succeed if it were started, so its missing record shows that the refusal came before
    // the launch.
    sandbox.add_stub("powershell", StubBehaviour{0, false});
    sandbox.add_stub("cscript", StubBehaviour{0, true});
    // The folder is not created, so the built-in writer fails to find its target and the scripting
    // methods get their turn.
    fs::path exe = sandbox.root() / "missing" / "quenlark-desktop.exe";

    testing::internal::CaptureStderr();
    auto result = create_shortcut(exe, exe.parent_path(), "desktop", services_at_01_02_03());
    std::string echoed = testing::internal::GetCapturedStderr();

    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(fs::is_empty(sandbox.private_dir()));
    EXPECT_FALSE(sandbox.stub_record("cscript").has_value());
    std::string refusal =
        sandbox.private_dir().string() + " is not a private directory of the current user";
    EXPECT_NE(echoed.find("[01:02:03] Method 3 FAILED: cannot write VBS script: " + refusal + "\n"),
              std::string::npos)
        << echoed;
    // The refused script counts as a failed method: the attempt still reaches its usual closing
    // line.
    EXPECT_NE(echoed.find("[01:02:03] ALL METHODS FAILED for this shortcut\n"), std::string::npos);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Rows, ShortcutChain, testing::ValuesIn(kChainCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace

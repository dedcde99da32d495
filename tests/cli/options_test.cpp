/*
 * Checks how a command line becomes a run mode with its settings, or an error text saying why it
 * was refused. Tables pair argument lists with the expected options or the exact message, and the
 * parser is called afresh for each row. Other tests tie the usage text to the options and exit
 * statuses, and the version text to the download hosts. The last one checks how the text of an
 * install failure selects the exit status.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include "cli/exit_status.h"
#include "install/download/download.h"

namespace quenlark::cli {
namespace {

using Args = std::vector<std::string>;

// One argument list and the full outcome expected of it. Defaults are spelled out in each row, so
// a changed default shows up here: drive C:, language en and both shortcuts on.
struct Accepted {
    Args args;
    RunMode mode;
    std::string drive;
    std::string language;
    bool desktop;
    bool start_menu;
};

TEST(Options, AcceptedCommandLines) {
    // Values may follow an option as the next argument or after an equals sign, and options may
    // come in either order. The drive keeps the case it was typed in, so e: stays e:. With --help
    // present the D: given before it is dropped and the drive reads C:, and even the unknown
    // --silent is not reported. Help also beats --version.
    const Accepted cases[] = {
        {{}, RunMode::Window, "C:", "en", true, true},
        {{"--quiet"}, RunMode::QuietInstall, "C:", "en", true, true},
        {{"--quiet", "--drive", "D:", "--language", "zh"},
         RunMode::QuietInstall,
         "D:",
         "zh",
         true,
         true},
        {{"--language=zh", "--drive=e:", "--quiet"}, RunMode::QuietInstall, "e:", "zh", true, true},
        {{"--quiet", "--no-desktop-shortcut"}, RunMode::QuietInstall, "C:", "en", false, true},
        {{"--no-start-menu-shortcut", "--quiet"}, RunMode::QuietInstall, "C:", "en", true, false},
        {{"--uninstall"}, RunMode::UninstallWindow, "C:", "en", true, true},
        {{"--quiet", "--uninstall"}, RunMode::QuietUninstall, "C:", "en", true, true},
        // A request for help or the version wins over anything else on the line.
        {{"--help"}, RunMode::Help, "C:", "en", true, true},
        {{"-h"}, RunMode::Help, "C:", "en", true, true},
        {{"--quiet", "--drive", "D:", "--help"}, RunMode::Help, "C:", "en", true, true},
        {{"--silent", "-h"}, RunMode::Help, "C:", "en", true, true},
        {{"--version"}, RunMode::Version, "C:", "en", true, true},
        {{"--version", "--help"}, RunMode::Help, "C:", "en", true, true},
        {{"--bogus", "--version"}, RunMode::Version, "C:", "en", true, true},
    };
    for (const auto& row : cases) {
        auto options = parse_options(row.args);
        // A refused row ends the whole test, since there would be no options to read; the
        // expectations below let the remaining rows run.
        ASSERT_TRUE(options) << ::testing::PrintToString(row.args) << ": " << options.error();
        EXPECT_EQ(options->mode, row.mode) << ::testing::PrintToString(row.args);
        EXPECT_EQ(options->drive, row.drive);
        EXPECT_EQ(options->language, row.language);
        EXPECT_EQ(options->desktop_shortcut, row.desktop);
        EXPECT_EQ(options->start_menu_shortcut, row.start_menu);
    }
}

TEST(Options, SlashQuestionMarkAsksForHelpWhereTheSystemSaysSo) {
    // The convention is passed explicitly, so both behaviours are checked whichever system runs
    // the test.
    auto windows = parse_options({"/?"}, Conventions{true});
    ASSERT_TRUE(windows) << windows.error();
    EXPECT_EQ(windows->mode, RunMode::Help);
    auto elsewhere = parse_options({"/?"}, Conventions{false});
    ASSERT_FALSE(elsewhere);
    EXPECT_EQ(elsewhere.error(), "unknown option /?");
}

// Unlike the drive, language and shortcut options, --log is accepted without --quiet and together
// with --uninstall.
TEST(Options, LogFileGoesWithEveryUserFacingMode) {
    const std::pair<Args, RunMode> cases[] = {
        {{"--log", "run.log"}, RunMode::Window},
        {{"--quiet", "--log=run.log"}, RunMode::QuietInstall},
        {{"--uninstall", "--log", "run.log"}, RunMode::UninstallWindow},
        {{"--log", "run.log", "--uninstall", "--quiet"}, RunMode::QuietUninstall},
    };
    for (const auto& [args, mode] : cases) {
        auto options = parse_options(args);
        ASSERT_TRUE(options) << ::testing::PrintToString(args) << ": " << options.error();
        EXPECT_EQ(options->mode, mode);
        EXPECT_EQ(options->log_file, "run.log");
    }
}

// Scripts read the usage to find the options and what an exit status means.
TEST(Options, UsageNamesEveryOptionAndEveryExitStatus) {
    const std::string usage = usage_text(Conventions{true});
    for (const char* option :
         {"--quiet", "--drive", "--language", "--no-desktop-shortcut", "--no-start-menu-shortcut",
          "--uninstall", "--log", "--help", "-h", "/?", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The loop ends at Signature, so a status numbered above it would go unchecked until this
    // bound is moved. The two spaces on each side make the number stand alone: a 1 inside 100 does
    // not count as status 1.
    for (int status = 0; status <= static_cast<int>(ExitStatus::Signature); ++status)
        EXPECT_NE(usage.find("  " + std::to_string(status) + "  "), std::string::npos) << status;
    // Where /? is not accepted as an option, the usage must not offer it.
    EXPECT_EQ(usage_text(Conventions{false}).find("/?"), std::string::npos);
}

// The hosts come from the download code, not from literals, so changing a default host there needs
// no edit here.
TEST(Options, VersionNamesTheProductAndTheHosts) {
    const std::string text = version_text();
    EXPECT_TRUE(text.starts_with("Quenlark Installer ")) << text;
    EXPECT_NE(text.find(install::default_primary_host()), std::string::npos) << text;
    EXPECT_NE(text.find(install::default_mirror_host()), std::string::npos) << text;
}

// The uninstaller's copy is told which installation to finish and which process to wait for.
TEST(Options, FinishingCopyTakesItsInstallationAndTheProcessToWaitFor) {
    // The two options may come in either order and in either value form. The process number is
    // kept as text, "124", not converted.
    auto options = parse_options({"--after", "124", "--finish-uninstall=D:\\Quenlark"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->mode, RunMode::FinishUninstall);
    EXPECT_EQ(options->finish_dir, "D:\\Quenlark");
    EXPECT_EQ(options->after, "124");
}

TEST(Options, RefusedCommandLinesSayWhy) {
    // Messages are compared whole, so rewording one means editing its row. When two rules could
    // apply, the row fixes which one speaks: --uninstall with --drive D: and no --quiet gets the
    // --uninstall message, not the one about install options. A missing value and an empty one
    // differ too: a trailing --log needs a value, while --log= wants a file name.
    // --finish-uninstall is refused both without --after and with an extra --quiet.
    const std::pair<Args, std::string> cases[] = {
        {{"--silent"}, "unknown option --silent"},
        {{"/S"}, "unknown option /S"},
        {{"--quiet", "--drive"}, "option --drive needs a value"},
        {{"--quiet", "--drive", "D"}, "--drive wants a drive letter and a colon, such as D:"},
        {{"--quiet", "--drive", "../etc"}, "--drive wants a drive letter and a colon, such as D:"},
        {{"--quiet", "--language", "fr"}, "--language wants en or zh"},
        {{"--quiet", "--quiet"}, "option --quiet given twice"},
        {{"--quiet=yes"}, "option --quiet takes no value"},
        {{"--drive", "D:"}, "install options need --quiet; without it the wizard asks"},
        {{"--uninstall", "--drive", "D:"}, "--uninstall takes only --quiet"},
        {{"--uninstall", "--quiet", "--no-desktop-shortcut"}, "--uninstall takes only --quiet"},
        {{"--finish-uninstall", "C:\\Quenlark"},
         "--finish-uninstall goes with --after and nothing else"},
        {{"--finish-uninstall=C:\\Quenlark", "--after=4", "--quiet"},
         "--finish-uninstall goes with --after and nothing else"},
        {{"--quiet", "--log"}, "option --log needs a value"},
        {{"--quiet", "--log="}, "--log wants a file name"},
    };
    for (const auto& [args, message] : cases) {
        auto options = parse_options(args);
        // An accepted row stops the test here, because there would be no error text to compare.
        ASSERT_FALSE(options) << ::testing::PrintToString(args);
        EXPECT_EQ(options.error(), message);
    }
}

// The status is derived from the message text alone, so rewording an install error can change what
// a script sees as the exit status.
TEST(ExitStatus, InstallFailuresMapToTheirOwnStatus) {
    // A shared beginning does not decide the outcome: "Failed to create directory" gives BadOption
    // when the drive is not on this machine, but Failed when permission is denied. Likewise a lack
    // of space found before the install and a write error that may mean a full disk both give
    // NoRoom.
    const std::pair<std::string, ExitStatus> cases[] = {
        {"Not enough disk space: 57.3 MB free, need at least 100 MB", ExitStatus::NoRoom},
        {"Write error: disk may be full", ExitStatus::NoRoom},
        {"Download failed from all sources", ExitStatus::Network},
        {"Download stream error: Timeout was reached", ExitStatus::Network},
        {"Archive signature check failed", ExitStatus::Signature},
        {"Failed to create directory: \"Q:\" is not a drive of this machine",
         ExitStatus::BadOption},
        {"Failed to create directory: Permission denied", ExitStatus::Failed},
        {"Cannot find quenlark-desktop.exe in /home/u/Quenlark", ExitStatus::Failed},
    };
    for (const auto& [message, status] : cases)
        EXPECT_EQ(status_for_install_failure(message), status) << message;
}

}  // namespace
}  // namespace quenlark::cli

// Paths of a user folder with quotes in its name, inside the PowerShell and VBScript
// literals that stub programs read back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "commands/shortcuts/shortcut_routine.h"
#include "commands/shortcuts/shortcut_sandbox.h"

namespace fs = std::filesystem;
using namespace quenlark::commands;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ShortcutSandbox;
using quenlark::testing_support::StubBehaviour;

namespace {

// The search goes on behind the inserted text. Where the name needs no change, as with O'Neil in
// VBScript, from and to are equal, and a search from the front would find the same place for ever.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One folder name and its expected spelling in each script language. A spelling differs from the
// name only where that language's own quote character has to be doubled.
struct ProfileCase {
    std::string name;
    std::string profile;             // the user folder's name
    std::string powershell_profile;  // how it must read inside the PowerShell literal
    std::string vbscript_profile;    // and inside the VBScript literal
};

class ProfilePath : public testing::TestWithParam<ProfileCase> {
protected:
    // Everything below a profile folder of that name; the built-in writer fails for want of
    // the target, so the scripts run.
    void SetUp() override {
        profile = sandbox.root() / GetParam().profile;
        // The desktop folder is looked up below HOME, so this must be set before the attempt. It
        // puts the link, like the program and its folder, below the awkward name.
        sandbox.environment().set("HOME", profile.string());
        app = profile / "app";
        exe = app / "quenlark-desktop.exe";
        link = profile / "Desktop" / "Quenlark.desktop";
    }

    // The expected spelling is taken from the row, written out by hand, so the quoting under test
    // is not used to check itself.
    std::string in_powershell(const fs::path& path) const {
        return replaced(path.string(), GetParam().profile, GetParam().powershell_profile);
    }
    std::string in_vbscript(const fs::path& path) const {
        return replaced(path.string(), GetParam().profile, GetParam().vbscript_profile);
    }

    // Runs the attempt with the native services and drops the echoed log, which would otherwise
    // clutter the test output.
    quenlark::Result<fs::path> attempt() {
        testing::internal::CaptureStderr();
        auto result = create_shortcut(exe, app, "desktop", native_shortcut_services());
        testing::internal::GetCapturedStderr();
        return result;
    }

    ShortcutSandbox sandbox{"shortcut_profile"};
    fs::path profile, app, exe, link;
};

TEST_P(ProfilePath, ReachesPowerShellInsideItsLiteral) {
    // This stub exits with 0 and creates the link, so the chain ends at PowerShell and needs no
    // cscript.
    sandbox.add_stub("powershell", StubBehaviour{0, true});
    ASSERT_TRUE(attempt().ok());

    auto record = sandbox.stub_record("powershell");
    ASSERT_TRUE(record);
    std::string command = "$ws = New-Object -ComObject WScript.Shell; $sc = $ws.CreateShortcut('" +
                          in_powershell(link) + "'); $sc.TargetPath = '" + in_powershell(exe) +
                          "'; $sc.WorkingDirectory = '" + in_powershell(app) +
                          "'; $sc.IconLocation = '" + in_powershell(exe) + "'; $sc.Save()";
    // Comparing the whole argument list also shows that the command arrives as a single argument,
    // in spite of its spaces and quotes.
    EXPECT_EQ((*record)["args"],
              nlohmann::json({"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                              "-Command", command}));
    // The stub read the path back out of the literal and created the file there.
    EXPECT_EQ(read_file(link), "made by powershell");
}

TEST_P(ProfilePath, ReachesVBScriptInsideItsLiteral) {
    // PowerShell has to be present and fail, because a missing one would end the attempt before
    // VBScript is tried.
    sandbox.add_stub("powershell", StubBehaviour{1, false});
    sandbox.add_stub("cscript", StubBehaviour{0, true});
    ASSERT_TRUE(attempt().ok());

    auto record = sandbox.stub_record("cscript");
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["args"], nlohmann::json({"//Nologo", sandbox.script_file().string()}));
    std::string script =
        "Set ws = CreateObject(\"WScript.Shell\")\n"
        "Set sc = ws.CreateShortcut(\"" +
        in_vbscript(link) + "\")\n" + "sc.TargetPath = \"" + in_vbscript(exe) + "\"\n" +
        "sc.WorkingDirectory = \"" + in_vbscript(app) + "\"\n" + "sc.IconLocation = \"" +
        in_vbscript(exe) + "\"\n" + "sc.Save";
    // The script is compared through the stub's record, taken while it ran, because the file
    // itself is gone after a successful attempt, as the last check confirms.
    EXPECT_EQ((*record)["script"].get<std::string>(), script);
    // The text names the stub that made the file, and finding it at link shows that the doubled
    // quotes were read back as single ones.
    EXPECT_EQ(read_file(link), "made by cscript");
    EXPECT_FALSE(fs::exists(sandbox.script_file()));
}

// PowerShell also accepts the typographic apostrophe U+2019 as a single quote, so it is doubled
// there just like the plain one. VBScript strings end at a double quote alone, so both apostrophes
// stay as they are and only Say "Hi" changes.
INSTANTIATE_TEST_SUITE_P(Profiles, ProfilePath,
                         testing::Values(ProfileCase{"Apostrophe", "O'Neil", "O''Neil", "O'Neil"},
                                         ProfileCase{"TypographicApostrophe", "O\u2019Neil",
                                                     "O\u2019\u2019Neil", "O\u2019Neil"},
                                         ProfileCase{"DoubleQuote", "Say \"Hi\"", "Say \"Hi\"",
                                                     "Say \"\"Hi\"\""}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

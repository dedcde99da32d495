// Desktop entries checked by desktop-file-validate and started by GLib's launcher (gio).

#include "commands/shortcuts/desktop_entry_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "commands/shortcuts/shortcut_sandbox.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using quenlark::commands::desktop_entry_text;
using quenlark::platform::run_and_capture;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

// Folder names that need quoting or escaping in an Exec or Path value.
const std::string kAwkwardNames[] = {
    "plain",        "two words", "dollar $HOME",   "quote \"q\" and 'a'", "back\\slash and `tick`",
    "percent 100%", "tab\there", " leading space", "Zürich 应用",
};

fs::path write_entry(const fs::path& dir, const fs::path& program,
                     std::optional<std::string> uninstaller = std::nullopt) {
    fs::path entry = dir / "Quenlark.desktop";
    std::ofstream(entry, std::ios::binary)
        << desktop_entry_text(program.string(), program.parent_path().string(), uninstaller);
    return entry;
}

TEST(DesktopEntryWriter, WritesTheKeysOfAnApplicationEntry) {
    EXPECT_EQ(desktop_entry_text("/opt/Quenlark/quenlark-desktop.exe", "/opt/Quenlark"),
              "[Desktop Entry]\nType=Application\nName=Quenlark\n"
              "Exec=\"/opt/Quenlark/quenlark-desktop.exe\"\nPath=/opt/Quenlark\n"
              "Terminal=false\n");
}

TEST(DesktopEntryWriter, PassesDesktopFileValidate) {
    ScratchDir dir("desktop_entry_validate");
    for (const auto& name : kAwkwardNames) {
        // With and without the uninstall action, TryExec and the uninstaller's own quoting.
        for (bool registered : {false, true}) {
            fs::path program = dir.path() / name / "quenlark-desktop.exe";
            auto uninstaller =
                registered ? std::optional((dir.path() / name / "quenlark-uninstall").string())
                           : std::nullopt;
            fs::path entry = write_entry(dir.path(), program, uninstaller);
            auto run = run_and_capture("desktop-file-validate", {entry.string()});
            ASSERT_TRUE(run.ok()) << run.error();
            EXPECT_EQ(run->exit_code, 0) << name << "\n" << run->standard_output;
            EXPECT_EQ(run->standard_output + run->standard_error, "") << name << "\n"
                                                                      << read_file(entry);
        }
    }
}

// Waits for a file that a started program writes; the launcher does not wait for it.
std::string wait_for_file(const fs::path& file) {
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return read_file(file);
}

TEST(DesktopEntryWriter, GioStartsTheProgramInItsFolder) {
    ScratchDir dir("desktop_entry_launch");
    ScopedEnvironment environment;
    environment.set("HOME", dir.path().string());
    environment.set("XDG_DATA_HOME", (dir.path() / "data").string());
    environment.unset("DBUS_SESSION_BUS_ADDRESS");
    environment.unset("DISPLAY");
    fs::path record = dir.path() / "record";
    for (const auto& name : kAwkwardNames) {
        // GLib looks for the program before it turns "%%" into "%", so it cannot start one
        // whose path holds a percent sign; that is the launcher's limit, not the entry's.
        if (name.find('%') != std::string::npos) continue;
        fs::path program = dir.path() / name / "quenlark-desktop.exe";
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s|%s' \"$0\" \"$PWD\" \"$#\" > '"
                               << record.string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        fs::remove(record);

        auto run = run_and_capture("gio", {"launch", write_entry(dir.path(), program).string()});
        ASSERT_TRUE(run.ok()) << run.error();
        ASSERT_EQ(run->exit_code, 0) << name << "\n" << run->standard_error;
        EXPECT_EQ(wait_for_file(record),
                  program.string() + "|" + program.parent_path().string() + "|0")
            << name;
    }
}

}  // namespace

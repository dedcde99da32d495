// Registering an installation, making its shortcuts and removing it again, on real files in
// a sandboxed home with the system's own desktop entry writer.

#include "uninstall/uninstaller.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app_layout/install_record.h"
#include "commands/shortcuts/desktop_entry_writer.h"
#include "commands/shortcuts/shortcut_sandbox.h"
#include "commands/shortcuts/shortcuts.h"
#include "uninstall/registration.h"

namespace quenlark::uninstall {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ShortcutSandbox;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A folder whose entries cannot be removed. As root (CI) permissions do not stop a removal,
// so a read-only tmpfs does (or the folder bound read-only onto itself, to keep what it
// holds); elsewhere the folder loses its write right.
class LockedFolder {
public:
    enum Contents { Replaced, Kept };

    explicit LockedFolder(const fs::path& dir, Contents contents = Replaced) : m_dir(dir) {
        fs::create_directories(dir);
        if (::geteuid() == 0 && contents == Kept) {
            m_mounted = ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0;
            if (m_mounted)
                ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        } else if (::geteuid() == 0) {
            m_mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") == 0;
            write(dir / "held.dat", "held");
            if (m_mounted)
                ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m");
        } else {
            write(dir / "held.dat", "held");
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        }
    }
    ~LockedFolder() { unlock(); }
    void unlock() {
        if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
        m_mounted = false;
        std::error_code error;
        fs::permissions(m_dir, fs::perms::owner_all, error);
    }

private:
    fs::path m_dir;
    bool m_mounted = false;
};

class Uninstaller : public ::testing::Test {
protected:
    Uninstaller() : m_sandbox("uninstaller") {
        write(executable(), "#!/bin/sh\n");
        fs::permissions(executable(), fs::perms::owner_all);
        write(install_dir() / "install_config.json", "{}");
        write(install_dir() / "quenlark" / "data" / "a.bin", "data");
    }

    fs::path home() const { return m_sandbox.root() / "home"; }
    fs::path install_dir() const { return home() / "Quenlark"; }
    fs::path executable() const { return install_dir() / "quenlark" / "quenlark-desktop.exe"; }
    fs::path desktop_entry() const { return m_sandbox.desktop() / "Quenlark.desktop"; }
    fs::path menu_entry() const { return m_sandbox.start_menu() / "Quenlark.desktop"; }

    void install() {
        EXPECT_EQ(register_installation(install_dir(), executable()), std::vector<std::string>{});
        ASSERT_TRUE(commands::create_shortcuts(executable().parent_path().string(), true, true,
                                               commands::native_shortcut_services()));
    }

    ShortcutSandbox m_sandbox;
};

TEST_F(Uninstaller, RegistrationRecordsTheUninstallerAndEveryShortcutWritten) {
    install();
    EXPECT_TRUE(fs::exists(install_dir() / "quenlark-uninstall"));
    EXPECT_NE(
        fs::status(install_dir() / "quenlark-uninstall").permissions() & fs::perms::owner_exec,
        fs::perms::none);
    auto record = app_layout::read_install_record(install_dir());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->executable, executable());
    EXPECT_EQ(record->shortcuts, (std::vector<fs::path>{desktop_entry(), menu_entry()}));

    std::string entry = read_file(menu_entry());
    EXPECT_NE(entry.find("\nTryExec=" + executable().string() + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nActions=uninstall;\n\n[Desktop Action uninstall]\n"
                         "Name=Uninstall Quenlark\nName[zh_CN]=\xe5\x8d\xb8\xe8\xbd\xbd Quenlark\n"
                         "Exec=\"" +
                         (install_dir() / "quenlark-uninstall").string() + "\" --uninstall\n"),
              std::string::npos)
        << entry;

    // Installing again into the same folder keeps one record with the same shortcuts.
    install();
    EXPECT_EQ(app_layout::read_install_record(install_dir())->shortcuts, record->shortcuts);
}

TEST_F(Uninstaller, RemovesTheFolderAndItsOwnShortcutsOnly) {
    install();
    // The user re-pointed the desktop shortcut and keeps files of their own beside the folder.
    write(desktop_entry(), "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/true\n");
    write(home() / "Quenlark-notes.txt", "mine");
    write(m_sandbox.start_menu() / "other.desktop", "[Desktop Entry]\n");
    // A record edited to name a file of another name that starts the program too.
    fs::path renamed = m_sandbox.start_menu() / "Copied.desktop";
    fs::copy_file(menu_entry(), renamed);
    auto record = *app_layout::read_install_record(install_dir());
    record.shortcuts.push_back(renamed);
    ASSERT_TRUE(app_layout::write_install_record(record));

    auto removed = uninstall_installation(install_dir());
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->refused,
              (std::vector<std::string>{
                  "Left " + desktop_entry().string() +
                      " alone: it no longer starts this installation's program.",
                  "Left " + renamed.string() + " alone: it is not named Quenlark.desktop."}));
    EXPECT_FALSE(fs::exists(install_dir()));
    EXPECT_FALSE(fs::exists(menu_entry()));
    EXPECT_TRUE(fs::exists(desktop_entry()));
    EXPECT_TRUE(fs::exists(home() / "Quenlark-notes.txt"));
    EXPECT_TRUE(fs::exists(m_sandbox.start_menu() / "other.desktop"));
    EXPECT_TRUE(fs::exists(renamed));
    EXPECT_TRUE(fs::exists(m_sandbox.log_file()));
}

TEST_F(Uninstaller, AFileThatResistsIsNamedAndTheRegistrationStaysForRetry) {
    install();
    fs::path locked = install_dir() / "quenlark" / "locked";
    LockedFolder folder(locked);

    auto first = uninstall_installation(install_dir());
    ASSERT_FALSE(first);
    EXPECT_TRUE(first.error().starts_with("Cannot remove " + locked.string())) << first.error();
    for (const fs::path& kept :
         {install_dir() / "uninstall.json", install_dir() / "quenlark-uninstall", menu_entry(),
          desktop_entry()})
        EXPECT_TRUE(fs::exists(kept)) << kept;

    folder.unlock();
    ASSERT_TRUE(uninstall_installation(install_dir()));
    EXPECT_FALSE(fs::exists(install_dir()));
    EXPECT_FALSE(fs::exists(menu_entry()));
}

// A shortcut that resists is a failure like a file of the folder: named, and the record and
// the uninstaller kept so that the removal can be finished later.
TEST_F(Uninstaller, AShortcutThatResistsIsNamedAndTheRegistrationStays) {
    install();
    LockedFolder menu(m_sandbox.start_menu(), LockedFolder::Kept);

    auto first = uninstall_installation(install_dir());
    ASSERT_FALSE(first);
    EXPECT_TRUE(first.error().starts_with("Cannot remove " + menu_entry().string() + ": "))
        << first.error();
    EXPECT_FALSE(fs::exists(desktop_entry()));
    EXPECT_FALSE(fs::exists(executable()));
    for (const fs::path& kept :
         {install_dir() / "uninstall.json", install_dir() / "quenlark-uninstall", menu_entry()})
        EXPECT_TRUE(fs::exists(kept)) << kept;

    menu.unlock();
    ASSERT_TRUE(uninstall_installation(install_dir()));
    EXPECT_FALSE(fs::exists(install_dir()));
    EXPECT_FALSE(fs::exists(menu_entry()));
}

TEST_F(Uninstaller, ARecordOfAnotherFolderRemovesNothing) {
    install();
    fs::path elsewhere = home() / "Elsewhere";
    write(elsewhere / "keep.txt", "mine");
    fs::copy_file(install_dir() / "uninstall.json", elsewhere / "uninstall.json");

    auto refused = uninstall_installation(elsewhere);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "No installation to remove in " + elsewhere.string() +
                                   ": its record names another folder");
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    EXPECT_TRUE(fs::exists(menu_entry()));
}

// The record lies in a folder its user can write and may be edited by hand: each row is an
// edit that would have made the uninstaller remove something that is not its own.
class RecordChecks;

struct RecordCase {
    const char* name;
    // Edits the record; gives the file that must survive.
    std::function<fs::path(RecordChecks& fixture, nlohmann::json& record)> edit;
    bool whole_record_refused;  // else the one shortcut is left, and named
    const char* program = "quenlark-uninstall";
};

void PrintTo(const RecordCase& row, std::ostream* out) { *out << row.name; }

class RecordChecks : public Uninstaller, public ::testing::WithParamInterface<RecordCase> {
public:
    ~RecordChecks() override { fs::current_path(m_start_dir); }

    fs::path folder() const { return install_dir(); }
    fs::path home_dir() const { return home(); }
    fs::path data_file() const { return install_dir() / "quenlark" / "data" / "a.bin"; }

    // A desktop entry of the user's own that starts `program`.
    fs::path users_entry(const fs::path& file, const std::string& program) {
        write(file, "[Desktop Entry]\nType=Application\nName=Mine\nExec=" +
                        commands::desktop_string_value(commands::desktop_exec_argument(program)) +
                        "\n");
        return file;
    }

protected:
    // What the running uninstaller does: find its installation from its own file, remove it.
    Result<Outcome> uninstall_as(const fs::path& program) {
        auto dir = installation_of(program);
        if (!dir) return fail(dir);
        return uninstall_installation(*dir);
    }

private:
    fs::path m_start_dir = fs::current_path();
};

TEST_P(RecordChecks, LeavesWhatIsNotItsOwn) {
    install();
    const fs::path record_file = install_dir() / "uninstall.json";
    auto record = nlohmann::json::parse(read_file(record_file));
    const fs::path survivor = GetParam().edit(*this, record);
    write(record_file, record.dump());

    auto removed = uninstall_as(install_dir() / GetParam().program);
    EXPECT_TRUE(fs::exists(survivor)) << survivor;
    if (GetParam().whole_record_refused) {
        ASSERT_FALSE(removed);
        EXPECT_TRUE(fs::exists(record_file));
        EXPECT_TRUE(fs::exists(menu_entry()));
        return;
    }
    ASSERT_TRUE(removed) << removed.error();
    ASSERT_EQ(removed->refused.size(), 1u);
    EXPECT_TRUE(removed->refused[0].starts_with("Left ")) << removed->refused[0];
    EXPECT_FALSE(fs::exists(install_dir()));
}

INSTANTIATE_TEST_SUITE_P(
    Uninstaller, RecordChecks,
    ::testing::Values(
        // The OS's calls stop at the NUL, so the file before it would be the one removed.
        RecordCase{"NulInAShortcut",
                   [](RecordChecks& t, nlohmann::json& record) {
                       fs::path saved = t.users_entry(
                           t.home_dir() / "Documents" / "saved.desktop",
                           (t.folder() / "quenlark" / "quenlark-desktop.exe").string());
                       record["shortcuts"].push_back(saved.string() + std::string(1, '\0') +
                                                     "/Quenlark.desktop");
                       return saved;
                   },
                   false},
        RecordCase{"ShortcutOutsideTheShortcutFolders",
                   [](RecordChecks& t, nlohmann::json& record) {
                       fs::path mine = t.users_entry(
                           t.home_dir() / "Quenlark.desktop",
                           (t.folder() / "quenlark" / "quenlark-desktop.exe").string());
                       record["shortcuts"].push_back(mine.string());
                       return mine;
                   },
                   false},
        // Started from a shell whose current folder is another installation's, "." names it.
        RecordCase{"RelativeInstallFolder",
                   [](RecordChecks& t, nlohmann::json& record) {
                       record["installDir"] = ".";
                       fs::current_path(t.folder());
                       return t.data_file();
                   },
                   true},
        RecordCase{"AnotherFolder",
                   [](RecordChecks& t, nlohmann::json& record) {
                       fs::path other = t.home_dir() / "Other" / "Quenlark";
                       write(other / "keep.txt", "mine");
                       record["installDir"] = other.string();
                       return other / "keep.txt";
                   },
                   true},
        // Else a shortcut starting any program the record names would count as ours.
        RecordCase{"ProgramOutsideTheFolder",
                   [](RecordChecks& t, nlohmann::json& record) {
                       fs::path mine = t.users_entry(t.home_dir() / "Desktop" / "Quenlark.desktop",
                                                     "/usr/bin/true");
                       record["executable"] = "/usr/bin/true";
                       return mine;
                   },
                   true},
        RecordCase{"WrongProgramName",
                   [](RecordChecks& t, nlohmann::json&) { return t.data_file(); }, true,
                   "quenlark-installer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Uninstaller, AFolderOfAnotherNameIsNoInstallation) {
    install();
    const fs::path renamed = home() / "Tools";
    fs::rename(install_dir(), renamed);
    auto record = nlohmann::json::parse(read_file(renamed / "uninstall.json"));
    record["installDir"] = renamed.string();
    write(renamed / "uninstall.json", record.dump());

    auto found = installation_of(renamed / "quenlark-uninstall");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "No installation to remove in " + renamed.string() +
                                 ": an install folder is named Quenlark");
}

}  // namespace
}  // namespace quenlark::uninstall

// Registering an installation, making its shortcuts and removing it again, on real files in
// a sandboxed home with the system's own desktop entry writer.

#include "uninstall/uninstaller.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>

#include "app_layout/install_record.h"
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
// so a read-only tmpfs does; elsewhere the folder loses its write right.
class LockedFolder {
public:
    explicit LockedFolder(const fs::path& dir) : m_dir(dir) {
        fs::create_directories(dir);
        if (::geteuid() == 0) {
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

    ASSERT_TRUE(uninstall_installation(install_dir()));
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

TEST_F(Uninstaller, ARecordOfAnotherFolderRemovesNothing) {
    install();
    fs::path elsewhere = home() / "Elsewhere";
    write(elsewhere / "keep.txt", "mine");
    fs::copy_file(install_dir() / "uninstall.json", elsewhere / "uninstall.json");

    auto refused = uninstall_installation(elsewhere);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "No installation to remove in " + elsewhere.string());
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    EXPECT_TRUE(fs::exists(menu_entry()));
}

}  // namespace
}  // namespace quenlark::uninstall

// The drive listing on this machine: the home directory as C: and a file system mounted
// where removable media go.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/drive_listing.h"

namespace fs = std::filesystem;
using quenlark::commands::DriveInfo;
using quenlark::commands::get_available_drives;
using quenlark::platform::Drive;
using quenlark::platform::DriveTable;

TEST(DriveListing, ListsHomeFirstOnThisMachine) {
    fs::path home = fs::path(testing::TempDir()) / "drive_listing_home";
    fs::create_directories(home);
    std::string saved = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    std::vector<DriveInfo> drives = get_available_drives();
    // The saved value goes back before the assertions, because a failing ASSERT_FALSE leaves the
    // test at once.
    setenv("HOME", saved.c_str(), 1);
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().letter, "C:");
    EXPECT_FALSE(drives.front().label.empty());

    // This folder is not created, so the home root cannot be reached. Other drives may still be
    // listed, hence the check only rules out C: at the front.
    setenv("HOME", (home / "gone").c_str(), 1);
    drives = get_available_drives();
    setenv("HOME", saved.c_str(), 1);
    EXPECT_TRUE(drives.empty() || drives.front().letter != "C:");
}

// A real file system mounted where removable media go, as an administrator would.
class ScratchMount : public testing::Test {
protected:
    // The table is read before the mount, so that the test can tell what the mount adds. Mounting
    // needs privileges, so a refusal skips the test instead of failing it. GoogleTest calls
    // TearDown after a skip too, and the two flags tell it how far this got.
    void SetUp() override {
        m_before = DriveTable::current().drives();
        m_dir = fs::path("/mnt") / ("quenlark-drives-test-" + std::to_string(getpid()));
        std::error_code error;
        fs::create_directories(m_dir, error);
        if (error) GTEST_SKIP() << "cannot create " << m_dir << ": " << error.message();
        m_made_dir = true;
        if (::mount("quenlark-test", m_dir.c_str(), "tmpfs", 0, "size=4m") != 0) {
            GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
        }
        m_mounted = true;
    }
    void TearDown() override {
        // The mount has to go first, since a directory that is a mount point cannot be removed.
        // MNT_DETACH takes it out of the tree even while something still uses it.
        if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
        std::error_code error;
        if (m_made_dir) fs::remove(m_dir, error);
    }

    std::vector<Drive> m_before;
    fs::path m_dir;
    bool m_made_dir = false;
    bool m_mounted = false;
};

TEST_F(ScratchMount, AppearsAsTheNextLetterWithItsRealFreeSpace) {
    // The new mount should come one letter after the last listed drive, so F after E, or at D when
    // the table was empty.
    char letter = m_before.empty() ? 'D' : static_cast<char>(m_before.back().letter + 1);
    if (letter > 'Z') GTEST_SKIP() << "every letter is taken on this machine";
    std::vector<Drive> expected = m_before;
    expected.push_back({letter, m_dir});
    EXPECT_EQ(DriveTable::current().drives(), expected);

    std::string letter_text{letter, ':'};
    // Lists the drives afresh at each call, so that it sees the current free space. A missing
    // letter gives an empty DriveInfo, which fails the comparison instead of dereferencing end().
    auto entry_for_letter = [&] {
        std::vector<DriveInfo> drives = get_available_drives();
        auto found = std::find_if(drives.begin(), drives.end(),
                                  [&](const DriveInfo& d) { return d.letter == letter_text; });
        return found == drives.end() ? DriveInfo{} : *found;
    };
    // 4u << 20 is 4194304 bytes, the size=4m given to the mount; the tmpfs is expected under the
    // fallback label.
    EXPECT_EQ(entry_for_letter(), (DriveInfo{letter_text, "Local Disk", 4u << 20}));
    // The temporary stream closes at the end of this statement, so the 1048576 bytes are in the
    // file before the space is read again: 4 MiB less 1 MiB leaves 3145728 bytes.
    std::ofstream(m_dir / "one-mebibyte") << std::string(1u << 20, 'x');
    EXPECT_EQ(entry_for_letter().free_bytes, 3u << 20);
}

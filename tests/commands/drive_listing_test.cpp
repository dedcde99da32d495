#include "commands/drive_listing.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quenlark::Result;
using quenlark::commands::DriveInfo;
using quenlark::commands::get_available_drives;
using quenlark::commands::VolumeQueries;
using quenlark::platform::Drive;
using quenlark::platform::DriveTable;

namespace {

// A volume per root; a root missing from the map cannot be reached.
struct FakeVolume {
    std::optional<std::uint64_t> free;  // none: the space query fails
    std::optional<std::string> label;   // none: the label query fails
};

VolumeQueries fake_volumes(const std::map<fs::path, FakeVolume>& volumes) {
    return {
        [&](const fs::path& root) { return volumes.count(root) > 0; },
        [&](const fs::path& root) -> Result<std::uint64_t> {
            auto free = volumes.at(root).free;
            return free ? Result<std::uint64_t>(*free) : quenlark::fail("Input/output error");
        },
        [&](const fs::path& root) { return volumes.at(root).label; },
    };
}

}  // namespace

TEST(DriveListing, ProbesCToZInOrderAndSkipsUnreachableRoots) {
    DriveTable table({{'F', "/f"}, {'A', "/a"}, {'B', "/b"}, {'C', "/c"}, {'D', "/d"}});
    std::map<fs::path, FakeVolume> volumes = {
        {"/a", {1, "Floppy"}}, {"/b", {2, "Floppy"}}, {"/c", {7, "Home"}}, {"/f", {9, "Data"}}};
    std::vector<DriveInfo> expected = {{"C:", "Home", 7}, {"F:", "Data", 9}};
    EXPECT_EQ(get_available_drives(table, fake_volumes(volumes)), expected);
}

TEST(DriveListing, FallsBackOnFailedQueries) {
    struct Case {
        FakeVolume volume;
        DriveInfo expected;
    } cases[] = {
        {{std::nullopt, std::nullopt}, {"C:", "Local Disk", 0}},
        {{5, std::string()}, {"C:", "Local Disk", 5}},
        {{5, std::string("\0\0\0", 3)}, {"C:", "Local Disk", 5}},
        {{5, std::string("Backup\0\0", 8)}, {"C:", "Backup", 5}},
        {{5, std::string(" Data  ")}, {"C:", " Data  ", 5}},
        {{5, std::string("<b>&amp;\"")}, {"C:", "<b>&amp;\"", 5}},
        {{5, std::string("a\0b\0", 4)}, {"C:", std::string("a\0b", 3), 5}},
        {{18446744073709551615ull, "Big"}, {"C:", "Big", 18446744073709551615ull}},
    };
    for (const Case& c : cases) {
        std::map<fs::path, FakeVolume> volumes = {{"/c", c.volume}};
        auto drives = get_available_drives(DriveTable({{'C', "/c"}}), fake_volumes(volumes));
        EXPECT_EQ(drives, std::vector<DriveInfo>{c.expected}) << c.expected.label;
    }
}

TEST(DriveListing, EncodesMembersInOrderWithAnIntegerSize) {
    std::vector<DriveInfo> drives = {{"C:", "Local Disk", 0},
                                     {"D:", "<i>Stick</i> ", 18446744073709551615ull}};
    EXPECT_EQ(quenlark::commands::to_json(drives).dump(),
              R"([{"letter":"C:","label":"Local Disk","free_bytes":0},)"
              R"({"letter":"D:","label":"<i>Stick</i> ","free_bytes":18446744073709551615}])");
}

TEST(DriveListing, ListsHomeFirstOnThisMachine) {
    fs::path home = fs::path(testing::TempDir()) / "drive_listing_home";
    fs::create_directories(home);
    std::string saved = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    std::vector<DriveInfo> drives = get_available_drives();
    setenv("HOME", saved.c_str(), 1);
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().letter, "C:");
    EXPECT_FALSE(drives.front().label.empty());

    setenv("HOME", (home / "gone").c_str(), 1);
    drives = get_available_drives();
    setenv("HOME", saved.c_str(), 1);
    EXPECT_TRUE(drives.empty() || drives.front().letter != "C:");
}

// A real file system mounted where removable media go, as an administrator would.
class ScratchMount : public testing::Test {
protected:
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
    char letter = m_before.empty() ? 'D' : static_cast<char>(m_before.back().letter + 1);
    if (letter > 'Z') GTEST_SKIP() << "every letter is taken on this machine";
    std::vector<Drive> expected = m_before;
    expected.push_back({letter, m_dir});
    EXPECT_EQ(DriveTable::current().drives(), expected);

    std::string letter_text{letter, ':'};
    auto entry_for_letter = [&] {
        std::vector<DriveInfo> drives = get_available_drives();
        auto found = std::find_if(drives.begin(), drives.end(),
                                  [&](const DriveInfo& d) { return d.letter == letter_text; });
        return found == drives.end() ? DriveInfo{} : *found;
    };
    EXPECT_EQ(entry_for_letter(), (DriveInfo{letter_text, "Local Disk", 4u << 20}));
    std::ofstream(m_dir / "one-mebibyte") << std::string(1u << 20, 'x');
    EXPECT_EQ(entry_for_letter().free_bytes, 3u << 20);
}

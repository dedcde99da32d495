#include "platform/drive_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/drive_assignment.h"
#include "platform/linux/mount_table.h"

namespace fs = std::filesystem;
using namespace quenlark::platform;

namespace {

std::string read_fixture(const std::string& name) {
    std::ifstream in(fs::path(QUENLARK_SOURCE_DIR) / "tests/fixtures/mountinfo" / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(MountTable, ParsesFieldsEscapesAndSkipsMalformedLines) {
    std::string text =
        "26 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
        "garbage line\n"
        "90 26 8:17 / /media/ann/My\\040Stick\\134x rw,nosuid master:3 propagate_from:2 - vfat "
        "/dev/sdb1 ro,fmask=0022\n"
        "91 26 x:17 / /mnt/bad rw - ext4 /dev/sdc1 rw\n"
        "92 26 0:50 /sub /mnt/ssh rw - fuse.sshfs ann@host:/srv rw\n"
        "93 26 0:51 / /mnt/no-type rw -\n"
        "94 26 0:52 / /mnt/last rw - tmpfs tmpfs rw";  // no final newline
    std::vector<MountEntry> entries = parse_mountinfo(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].device, (DeviceId{8, 2}));
    EXPECT_EQ(entries[0].mount_point, "/");
    EXPECT_EQ(entries[0].fs_type, "ext4");
    EXPECT_EQ(entries[0].source, "/dev/sda2");
    EXPECT_EQ(entries[1].mount_point, "/media/ann/My Stick\\x");
    EXPECT_EQ(entries[1].mount_options, "rw,nosuid");
    EXPECT_EQ(entries[1].super_options, "ro,fmask=0022");
    EXPECT_EQ(entries[1].device, (DeviceId{8, 17}));
    EXPECT_EQ(entries[2].root, "/sub");
    EXPECT_EQ(entries[2].fs_type, "fuse.sshfs");
    EXPECT_EQ(entries[2].source, "ann@host:/srv");
    EXPECT_EQ(entries[3].mount_point, "/mnt/last");
}

struct AssignmentCase {
    const char* name;
    std::string mountinfo;
    std::set<std::string> unusable;  // files, or directories the user may not write
    std::vector<Drive> expected;
};

std::string many_scratch_mounts(int count) {
    std::string text = "26 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        text += n + " 26 0:" + std::to_string(100 + i) + " / /mnt/d" + n + " rw - tmpfs tmpfs rw\n";
    }
    return text;
}

std::vector<Drive> many_scratch_drives(int count) {
    std::vector<Drive> drives{{'C', "/home/ann"}};
    for (int i = 0; i < count; ++i) {
        drives.push_back({static_cast<char>('D' + i), "/mnt/d" + std::to_string(i)});
    }
    return drives;
}

const std::vector<AssignmentCase> k_assignment_cases = {
    {"home only on a desktop",
     read_fixture("desktop.txt"),
     {"/boot/efi", "/"},
     {{'C', "/home/ann"}}},
    {"home, data disk and USB stick in mount order",
     "26 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "40 26 8:33 / /srv/data rw,relatime - ext4 /dev/sdc1 rw\n"
     "41 26 8:17 / /media/ann/USB\\040STICK rw,nosuid - vfat /dev/sdb1 rw,uid=1000\n",
     {"/"},
     {{'C', "/home/ann"}, {'D', "/srv/data"}, {'E', "/media/ann/USB STICK"}}},
    {"read-only and virtual file systems ignored",
     "26 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "40 26 11:0 / /mnt/cdrom ro,nosuid - iso9660 /dev/sr0 ro\n"
     "41 26 8:17 / /media/ann/LOCKED rw - vfat /dev/sdb1 ro\n"
     "42 26 0:60 / /mnt/proc rw - proc proc rw\n"
     "43 26 0:61 / /media/ann/sys rw - sysfs sysfs rw\n"
     "44 26 0:62 / /scratch rw - tmpfs /dev/shm rw\n"
     "45 26 0:63 / /mnt rw - tmpfs tmpfs rw\n"
     "46 26 0:64 / /mnt2/x rw - tmpfs tmpfs rw\n"
     "47 26 0:65 / /run/media/ann/ram rw - tmpfs tmpfs rw\n"
     "48 26 0:66 / /mnt/auto rw - autofs systemd-1 rw\n"
     "49 26 8:65 / /media/ann/BOUND ro,relatime - ext4 /dev/sde1 rw\n",
     {},
     {{'C', "/home/ann"}, {'D', "/run/media/ann/ram"}}},
    {"a file bind mount yields to a directory of the same device",
     "26 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "40 26 8:33 /notes.txt /mnt/notes.txt rw - ext4 /dev/sdc1 rw\n"
     "41 26 8:33 / /srv/data rw - ext4 /dev/sdc1 rw\n",
     {"/", "/mnt/notes.txt"},
     {{'C', "/home/ann"}, {'D', "/srv/data"}}},
    {"one letter per device, home's device never again",
     "26 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "40 26 8:33 / /srv/data rw - ext4 /dev/sdc1 rw\n"
     "41 26 8:33 /projects /mnt/projects rw - ext4 /dev/sdc1 rw\n"
     "42 26 8:2 /home/ann/share /mnt/share rw - ext4 /dev/sda2 rw\n",
     {},
     {{'C', "/home/ann"}, {'D', "/srv/data"}}},
    {"a mount point mounted over shows the later file system only",
     "26 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "40 26 8:17 / /media/ann/STICK rw - vfat /dev/sdb1 rw\n"
     "41 26 8:33 / /srv/data rw - ext4 /dev/sdc1 rw\n"
     "42 40 8:49 / /media/ann/STICK rw - exfat /dev/sdd1 rw\n",
     {"/"},
     {{'C', "/home/ann"}, {'D', "/srv/data"}, {'E', "/media/ann/STICK"}}},
    {"letters stop at Z", many_scratch_mounts(30), {"/"}, many_scratch_drives(23)},
};

TEST(DriveAssignment, FollowsTheMountTable) {
    for (const AssignmentCase& c : k_assignment_cases) {
        SCOPED_TRACE(c.name);
        auto usable = [&](const fs::path& path) { return c.unusable.count(path.string()) == 0; };
        DriveTable table = assign_drives({"/home/ann", DeviceId{8, 2}, c.mountinfo, usable});
        EXPECT_EQ(table.drives(), c.expected);
    }
}

TEST(DriveAssignment, ProbeSeesDirectoriesOnly) {
    fs::path dir = fs::path(testing::TempDir()) / "drive_table_probe";
    fs::create_directories(dir);
    std::ofstream(dir / "file.txt") << "x";
    EXPECT_TRUE(is_writable_directory(dir));
    EXPECT_FALSE(is_writable_directory(dir / "file.txt"));
    EXPECT_FALSE(is_writable_directory(dir / "missing"));
}

TEST(DriveTable, RootAcceptsOnlyALetterAndAColon) {
    DriveTable table({{'C', "/home/ann"}, {'D', "/srv/data"}});
    EXPECT_EQ(table.root("C:"), fs::path("/home/ann"));
    EXPECT_EQ(table.root("d:"), fs::path("/srv/data"));
    for (const char* text : {"E:", "C", "C:\\", "C:/", "", ":", "1:", "CC:", "..", "/"}) {
        EXPECT_EQ(table.root(text), std::nullopt) << text;
    }
}

TEST(DriveTable, CurrentMapsCToHome) {
    fs::path home = fs::path(testing::TempDir()) / "drive_table_home";
    fs::create_directories(home);
    std::string saved = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    DriveTable table = DriveTable::current();
    setenv("HOME", saved.c_str(), 1);
    ASSERT_FALSE(table.drives().empty());
    EXPECT_EQ(table.drives().front(), (Drive{'C', home}));
}

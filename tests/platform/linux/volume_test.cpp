#include "platform/volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/volume_label.h"

namespace fs = std::filesystem;
using namespace quenlark::platform;

TEST(VolumeLabel, DecodesUdevNames) {
    struct Case {
        const char* name;
        const char* label;
    } cases[] = {
        {"DATA", "DATA"},
        {"USB\\x20STICK\\x20\\x20", "USB STICK  "},       // trailing spaces stay
        {"\\x3cb\\x3e\\x26amp\\x3b\\x22", "<b>&amp;\""},  // markup passes through as text
        {"a\\x2fb\\x5cc", "a/b\\c"},
        {"\xe6\x95\xb0\xe6\x8d\xae", "\xe6\x95\xb0\xe6\x8d\xae"},
        {"bad\\xZZ\\x4", "bad\\xZZ\\x4"},                // not an escape
        {"\\xff\\xfeok", "\xef\xbf\xbd\xef\xbf\xbdok"},  // undecodable bytes
    };
    for (const Case& c : cases) EXPECT_EQ(decode_udev_name(c.name), c.label) << c.name;
}

class LabelDirectory : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) / ("volume_label_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "by-label");
        fs::create_directories(m_dir / "devices");
        struct stat status {};
        ASSERT_EQ(::stat(m_dir.c_str(), &status), 0);
        m_device = status.st_dev;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A block-device node as udev's links lead to; needs the right to make device nodes.
    bool make_device(const std::string& name, dev_t device, mode_t type = S_IFBLK) {
        fs::path node = m_dir / "devices" / name;
        return ::mknod(node.c_str(), type | 0600, device) == 0;
    }
    void link_label(const std::string& label_name, const std::string& target) {
        fs::create_symlink(fs::path("../devices") / target, m_dir / "by-label" / label_name);
    }

    fs::path m_dir;
    dev_t m_device = 0;
};

TEST_F(LabelDirectory, FindsTheLinkToTheDeviceHoldingThePath) {
    dev_t other = makedev(major(m_device) + 1, minor(m_device));
    if (!make_device("ours", m_device) || !make_device("other", other) ||
        !make_device("character", m_device, S_IFCHR)) {
        GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    }
    std::ofstream(m_dir / "devices" / "plain") << "not a device";
    link_label("Other", "other");
    link_label("Plain", "plain");
    link_label("Character", "character");  // same numbers, but not a block device
    link_label("Dangling", "nowhere");
    link_label("Data\\x20\\x3cDisk\\x3e\\x20\\x20", "ours");
    fs::path inside = m_dir / "devices";

    EXPECT_EQ(label_from_directory(inside, m_dir / "by-label"), "Data <Disk>  ");
    fs::remove(m_dir / "by-label" / "Data\\x20\\x3cDisk\\x3e\\x20\\x20");
    EXPECT_EQ(label_from_directory(inside, m_dir / "by-label"), std::nullopt);
    EXPECT_EQ(label_from_directory(inside, m_dir / "missing"), std::nullopt);
    EXPECT_EQ(label_from_directory(m_dir / "missing", m_dir / "by-label"), std::nullopt);
}

TEST(VolumeSpace, ReportsTheCauseOfAFailure) {
    EXPECT_TRUE(path_exists(testing::TempDir()));
    EXPECT_FALSE(path_exists("/nonexistent/quenlark"));
    auto space = free_bytes("/nonexistent/quenlark");
    ASSERT_FALSE(space.ok());
    EXPECT_EQ(space.error(), "No such file or directory");
}

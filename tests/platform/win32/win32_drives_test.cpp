#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/drive_table.h"
#include "platform/volume.h"
#include "platform/win32/wide_text.h"

namespace fs = std::filesystem;
using namespace quenlark::platform;

namespace {

TEST(Drives, LettersFromCToZWithTheirRoots) {
    DriveTable table = DriveTable::current();
    ASSERT_FALSE(table.drives().empty());
    EXPECT_EQ(table.drives().front(), (Drive{'C', "C:\\"}));
    char previous = 'B';
    for (const Drive& drive : table.drives()) {
        EXPECT_GT(drive.letter, previous);
        EXPECT_EQ(drive.root, fs::path(std::string{drive.letter, ':', '\\'}));
        previous = drive.letter;
    }
    EXPECT_TRUE(path_exists("C:\\"));
}

TEST(Drives, AnUnknownRootIsNotThere) {
    DriveTable table = DriveTable::current();
    char unused = 'Y';
    while (unused > 'C' && table.root(std::string{unused, ':'})) --unused;
    std::string root{unused, ':', '\\'};
    EXPECT_FALSE(path_exists(root));
    auto space = free_bytes(root);
    ASSERT_FALSE(space.ok());
    EXPECT_FALSE(space.error().empty());
    EXPECT_EQ(volume_label(root), std::nullopt);
}

// The test runner maps D: to a tmpfs of a known size through the prefix's dosdevices and
// gives it a label through Wine's ".windows-label" file at its root (read when the drive is
// first asked about, and with its trailing spaces dropped, unlike a real volume label).
TEST(Drives, AMappedDriveShowsItsFreeBytesAndLabel) {
    const char* size_text = std::getenv("QUENLARK_WINE_D_BYTES");
    const wchar_t* label = ::_wgetenv(L"QUENLARK_WINE_D_LABEL");
    if (!size_text || !label) GTEST_SKIP() << "no drive D: mapped by the test runner";
    std::uint64_t size = std::strtoull(size_text, nullptr, 10);
    ASSERT_TRUE(DriveTable::current().root("D:"));
    ASSERT_TRUE(path_exists("D:\\"));
    EXPECT_EQ(volume_label("D:\\"), narrow(label));

    auto space = free_bytes("D:\\");
    ASSERT_TRUE(space.ok()) << space.error();
    EXPECT_LE(*space, size);
    EXPECT_GT(*space, size - size / 8);
    { std::ofstream("D:\\filler.bin", std::ios::binary) << std::string(1 << 20, 'x'); }
    auto after = free_bytes("D:\\");
    ASSERT_TRUE(after.ok());
    EXPECT_LE(*after, *space - (1u << 20));
    fs::remove("D:\\filler.bin");
}

}  // namespace

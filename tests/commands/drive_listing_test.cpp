/*
 * Checks how get_available_drives turns a drive table and three volume queries (reachable, free
 * space, label) into the listed drives, and how to_json writes them. No real volume is touched:
 * fake_volumes answers the queries from a map, and the expected results are compared whole, order
 * included.
 */
#include "commands/drive_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quenlark::Result;
using quenlark::commands::DriveInfo;
using quenlark::commands::get_available_drives;
using quenlark::commands::VolumeQueries;
using quenlark::platform::DriveTable;

namespace {

// A volume per root; a root missing from the map cannot be reached.
struct FakeVolume {
    std::optional<std::uint64_t> free;  // none: the space query fails
    std::optional<std::string> label;   // none: the label query fails
};

// The lambdas hold the map by reference, so it must outlive the returned queries. The space and
// label queries use at(), which throws for an unknown root, so they may be asked only about a root
// that the first query accepts.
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
    // A and B are reachable yet left out, and D is in the table but has no volume, so C and F
    // remain, in letter order although the table names F first.
    std::vector<DriveInfo> expected = {{"C:", "Home", 7}, {"F:", "Data", 9}};
    EXPECT_EQ(get_available_drives(table, fake_volumes(volumes)), expected);
}

TEST(DriveListing, FallsBackOnFailedQueries) {
    // A failed space query counts as 0 bytes. Trailing NULs are cut from a label, and one that is
    // then empty, or absent, becomes "Local Disk"; spaces, markup and inner NULs stay, so the four
    // bytes of "a\0b\0" give three.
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
    // The second size is 2^64 - 1, which a double cannot hold exactly, so a detour through
    // floating point would change its digits.
    std::vector<DriveInfo> drives = {{"C:", "Local Disk", 0},
                                     {"D:", "<i>Stick</i> ", 18446744073709551615ull}};
    EXPECT_EQ(quenlark::commands::to_json(drives).dump(),
              R"([{"letter":"C:","label":"Local Disk","free_bytes":0},)"
              R"({"letter":"D:","label":"<i>Stick</i> ","free_bytes":18446744073709551615}])");
}

// Which batches must be written in order: those whose names may meet on disk.

#include "install/extraction/extraction_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlark::install {
namespace {

namespace fs = std::filesystem;

TEST(ExtractionBatch, NamesThatMayMeetOnDiskAreWrittenInOrder) {
    struct Case {
        std::vector<std::string> names;  // a trailing "/" makes a directory entry
        bool collide;
    };
    const Case cases[] = {
        {{"a/b.txt", "a/c.txt", "a/", "a/", "d/e/f.bin", "d/"}, false},
        {{"dup.txt", "x.txt", "dup.txt"}, true},
        {{"Readme.TXT", "readme.txt"}, true},
        {{"a", "a/b.txt"}, true},
        {{"a/b.txt", "A"}, true},
        {{"d/", "d"}, true},
        {{"x/../y.txt", "y.txt"}, true},
        {{"x/./y.txt", "x/y.txt"}, true},
        {{"a/../b.txt"}, true},
        {{"PROGRA~1/x.txt"}, true},
    };
    const fs::path install_dir = fs::path("base~1") / "Quenlark";  // its own "~" is not a name's
    for (const auto& c : cases) {
        std::vector<PlannedEntry> entries;
        for (const auto& name : c.names) {
            PlannedEntry planned;
            planned.path_text = (install_dir / name).native();
            planned.directory = name.back() == '/';
            entries.push_back(planned);
        }
        EXPECT_EQ(paths_may_collide(entries, install_dir), c.collide)
            << ::testing::PrintToString(c.names);
    }
}

}  // namespace
}  // namespace quenlark::install

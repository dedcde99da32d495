/*
 * Checks the search for quenlark-desktop.exe in a given directory and then in its immediate
 * subdirectories. A table of small file trees, each built in its own scratch directory, covers
 * what is found and what gives an empty result. A separate test settles which subdirectory wins
 * when several hold the program.
 */
#include "app_layout/find_main_executable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::app_layout::find_main_executable;
using quenlark::testing_support::ScratchDir;

namespace {

struct Row {
    std::string name;
    std::vector<std::string> files;        // made, with their parent folders
    std::vector<std::string> directories;  // made empty
    std::string searched;                  // relative to the scratch dir
    // No value means the search must come back empty.
    std::optional<std::string> found;      // relative to the scratch dir
};

// In the first row both levels hold the program and the direct one must win. In the third it sits
// two levels down, in q/a/b, and must be missed. A missing directory or a plain file as the
// starting point gives an empty result, not an exception.
const Row kRows[] = {
    {"Direct",
     {"q/quenlark-desktop.exe", "q/sub/quenlark-desktop.exe"},
     {},
     "q",
     "q/quenlark-desktop.exe"},
    {"OneLevelDown",
     {"q/readme.txt", "q/app/quenlark-desktop.exe"},
     {"q/empty"},
     "q",
     "q/app/quenlark-desktop.exe"},
    {"NotTwoLevelsDown", {"q/a/b/quenlark-desktop.exe"}, {}, "q", std::nullopt},
    {"ADirectoryOfThatNameCounts", {}, {"q/quenlark-desktop.exe"}, "q", "q/quenlark-desktop.exe"},
    {"MissingDirectory", {}, {}, "absent", std::nullopt},
    {"AFileIsNotListed", {"plain-file"}, {}, "plain-file", std::nullopt},
    {"EmptyDirectory", {}, {"q"}, "q", std::nullopt},
};

class FindMainExecutable : public testing::TestWithParam<Row> {};

TEST_P(FindMainExecutable, LooksInTheDirectoryThenOneLevelDown) {
    const Row& row = GetParam();
    ScratchDir dir("find_main_executable");
    for (const auto& file : row.files) {
        // An output stream does not create folders, so the parents must exist before the file is
        // opened.
        fs::create_directories((dir.path() / file).parent_path());
        std::ofstream(dir.path() / file) << "x";
    }
    for (const auto& directory : row.directories) fs::create_directories(dir.path() / directory);

    auto found = find_main_executable(dir.path() / row.searched);
    if (row.found) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, dir.path() / *row.found);
    } else {
        // The streamed value is read only when the expectation fails, which is when there is one.
        EXPECT_FALSE(found.has_value()) << *found;
    }
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, FindMainExecutable, testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

TEST(FindMainExecutableOrder, TakesTheFirstEntryInListingOrder) {
    ScratchDir dir("find_main_executable_order");
    for (const char* name : {"one", "two", "three", "four"}) {
        fs::create_directories(dir.path() / name);
        std::ofstream(dir.path() / name / "quenlark-desktop.exe") << "x";
    }
    // Listing order is unspecified, so the expected winner is read from the directory itself and
    // not assumed to be "one". This relies on an unchanged directory listing the same way twice.
    fs::path first;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        first = entry.path();
        break;
    }
    EXPECT_EQ(find_main_executable(dir.path()), first / "quenlark-desktop.exe");
}

}  // namespace

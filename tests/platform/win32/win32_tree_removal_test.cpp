// The tree removal on Windows, against Unix links that Wine presents as reparse points.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "link_fixture.h"
#include "platform/tree_removal.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;
using quenlark::Result;
using quenlark::platform::path_text;
using quenlark::platform::remove_tree;
using quenlark::testing_support::kOutside;
using quenlark::testing_support::link_fixture;
using quenlark::testing_support::listing;

namespace {

// Wine opens a Unix link's target even when asked for the link, so there the link resists
// and is named; Windows removes it.
void expect_link_removed_or_named(const Result<void>& removed, const fs::path& link) {
    if (removed.ok()) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        return;
    }
    EXPECT_EQ(removed.error(),
              "Cannot remove " + path_text(link) +
                  ": a link that this system cannot remove without reaching what it points to");
}

TEST(TreeRemoval, AFolderHoldingALinkToAnOutsideFolderLeavesThatFolderWhole) {
    const fs::path fixture = link_fixture();
    ASSERT_EQ(
        ::GetFileAttributesW((fixture / "tree" / "link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
        static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT))
        << "the link is not seen as a reparse point";

    Result<void> removed = remove_tree(fixture / "tree");

    EXPECT_EQ(listing(fixture / "outside"), kOutside);
    expect_link_removed_or_named(removed, fixture / "tree" / "link");
    EXPECT_FALSE(fs::exists(fixture / "tree" / "a.txt"));
    EXPECT_FALSE(fs::exists(fixture / "tree" / "sub"));
}

TEST(TreeRemoval, TheTopPathItselfALinkLeavesItsTargetWhole) {
    const fs::path fixture = link_fixture();

    Result<void> removed = remove_tree(fixture / "top-link");

    EXPECT_EQ(listing(fixture / "outside"), kOutside);
    expect_link_removed_or_named(removed, fixture / "top-link");
}

// Read-only files and folders of the tree itself lose the attribute and go, and so do paths
// longer than MAX_PATH (made here in the \\?\ form, the only one Windows takes for them; Wine
// takes either, so there only Windows tells the long form's use).
TEST(TreeRemoval, ReadOnlyEntriesAndLongPathsGo) {
    const fs::path tree = link_fixture() / "own";
    std::wstring deep = LR"(\\?\)" + tree.native();
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << ::GetLastError();
    for (int level = 0; level < 8; ++level) {
        deep += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << ::GetLastError();
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
    std::ofstream(tree / "read-only.txt") << "x";
    for (const fs::path& own : {tree / "read-only.txt", tree / std::wstring(40, L'a')})
        ASSERT_TRUE(::SetFileAttributesW(own.c_str(), FILE_ATTRIBUTE_READONLY)) << ::GetLastError();

    Result<void> removed = remove_tree(tree);

    EXPECT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ(::GetFileAttributesW(tree.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(TreeRemoval, NothingThereIsSuccess) {
    EXPECT_TRUE(remove_tree(link_fixture() / "missing" / "below").ok());
}

}  // namespace

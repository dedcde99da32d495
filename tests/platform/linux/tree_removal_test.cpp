#include "platform/tree_removal.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::Result;
using quenlark::platform::remove_tree;
using quenlark::testing_support::ScratchDir;

namespace {

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Every entry beneath `root`, links listed as links (never entered), files with their text.
std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(item.path(), root).generic_string();
        if (item.is_symlink()) {
            found.insert(name + " -> " + fs::read_symlink(item.path()).string());
        } else if (item.is_directory()) {
            found.insert(name + "/");
        } else {
            std::ifstream file(item.path());
            found.insert(name + " = " + std::string(std::istreambuf_iterator<char>(file), {}));
        }
    }
    return found;
}

// Root passes every permission check; a thread of its own gives up the capabilities that
// let it, so that a read-only folder resists as it does for a user. (Capabilities are per
// thread to the kernel.)
Result<void> remove_as_user(const fs::path& path) {
    std::optional<Result<void>> removed;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        bool dropped = ::syscall(SYS_capget, &header, data) == 0;
        data[0].effective = data[1].effective = 0;
        dropped = dropped && ::syscall(SYS_capset, &header, data) == 0;
        removed = dropped ? remove_tree(path) : quenlark::fail("cannot drop capabilities");
    }).join();
    return *removed;
}

// A folder outside the tree that the links point at; it must come through every row whole.
const std::set<std::string> outside = {"outside/", "outside/keep.txt = kept", "outside/inner/",
                                       "outside/inner/deep.txt = deep"};

struct Row {
    std::string name;
    std::function<void(const fs::path& root)> make;  // beside `outside`
    std::string target;                              // below the root
    std::string error;           // empty: success; "{root}" stands for the scratch folder
    std::set<std::string> left;  // besides `outside`
};

std::vector<Row> rows() {
    return {
        {"LinksToTheOutsideFolderInsideAreRemovedAsLinks",
         [](const fs::path& root) {
             write(root / "tree/a.txt", "a");
             write(root / "tree/sub/b.txt", "b");
             fs::create_directory_symlink(root / "outside", root / "tree/link");
             fs::create_directory_symlink("../../outside", root / "tree/sub/relative");
             fs::create_symlink(root / "nowhere", root / "tree/sub/dangling");
         },
         "tree",
         "",
         {}},
        {"TheTopPathItselfALink",
         [](const fs::path& root) { fs::create_directory_symlink(root / "outside", root / "top"); },
         "top",
         "",
         {}},
        {"ALinkToAFile",
         [](const fs::path& root) {
             fs::create_directories(root / "tree");
             fs::create_symlink(root / "outside/keep.txt", root / "tree/file-link");
         },
         "tree",
         "",
         {}},
        {"NestedFoldersAndAnEmptyOne",
         [](const fs::path& root) {
             write(root / "tree/a/b/c/d/e.txt", "e");
             write(root / "tree/a/f.txt", "f");
             fs::create_directories(root / "tree/empty");
         },
         "tree/",
         "",
         {}},
        {"AReadOnlySubfolderResistsAndTheRestGoes",
         [](const fs::path& root) {
             write(root / "tree/a.txt", "a");
             write(root / "tree/ro/kept.txt", "k");
             write(root / "tree/z/y.txt", "y");
             fs::permissions(root / "tree/ro", fs::perms(0555));
         },
         "tree",
         "Cannot remove {root}/tree/ro/kept.txt: Permission denied",
         {"tree/", "tree/ro/", "tree/ro/kept.txt = k"}},
        {"APlainFile",
         [](const fs::path& root) { write(root / "file.txt", "x"); },
         "file.txt",
         "",
         {}},
        {"NothingThere", [](const fs::path&) {}, "missing/below", "", {}},
        {"BelowAFile",
         [](const fs::path& root) { write(root / "file.txt", "x"); },
         "file.txt/below",
         "",
         {"file.txt = x"}},
    };
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class TreeRemoval : public testing::TestWithParam<Row> {};

TEST_P(TreeRemoval, RemovesTheTreeAndNothingALinkLeadsTo) {
    const Row& row = GetParam();
    ScratchDir scratch("tree_removal");
    const fs::path& root = scratch.path();
    write(root / "outside/keep.txt", "kept");
    write(root / "outside/inner/deep.txt", "deep");
    row.make(root);

    Result<void> removed = remove_as_user(root / row.target);

    if (row.error.empty()) {
        EXPECT_TRUE(removed.ok()) << removed.error();
    } else {
        ASSERT_FALSE(removed.ok());
        std::string expected = row.error;
        expected.replace(expected.find("{root}"), 6, root.string());
        EXPECT_EQ(removed.error(), expected);
    }
    std::set<std::string> left = row.left;
    left.insert(outside.begin(), outside.end());
    EXPECT_EQ(listing(root), left);
    if (fs::exists(root / "tree/ro")) fs::permissions(root / "tree/ro", fs::perms(0755));
}

INSTANTIATE_TEST_SUITE_P(Table, TreeRemoval, testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

TEST(TreeRemovalMounts, AnotherFileSystemBeneathIsNeitherEnteredNorRemoved) {
    ScratchDir scratch("tree_removal_mount");
    const fs::path tree = scratch.path() / "tree";
    write(tree / "a.txt", "a");
    fs::create_directories(tree / "mounted");
    if (::mount("tmpfs", (tree / "mounted").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    write(tree / "mounted/theirs.txt", "theirs");

    Result<void> removed = remove_tree(tree);
    std::set<std::string> left = listing(scratch.path());
    ::umount((tree / "mounted").c_str());

    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(), "Cannot remove " + (tree / "mounted").string() +
                                   ": another file system is mounted there");
    EXPECT_EQ(left, (std::set<std::string>{"tree/", "tree/mounted/",
                                           "tree/mounted/theirs.txt = theirs"}));
}

}  // namespace

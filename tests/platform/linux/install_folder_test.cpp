#include "platform/install_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::platform::prepare_install_folder;
using quenlark::testing_support::ScratchDir;

namespace {

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

struct Row {
    std::string name;
    std::optional<mode_t> existing;  // none: the folder is made
    mode_t after;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class InstallFolder : public testing::TestWithParam<Row> {};

TEST_P(InstallFolder, NoOneButTheUserCanWriteIntoIt) {
    const Row& row = GetParam();
    ScratchDir scratch("install_folder");
    const fs::path dir = scratch.path() / "drive" / "Quenlark";
    if (row.existing) {
        fs::create_directories(dir);
        ::chmod(dir.c_str(), *row.existing);
    }
    mode_t old_mask = ::umask(0);
    auto prepared = prepare_install_folder(dir);
    ::umask(old_mask);
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    EXPECT_EQ(mode_of(dir), row.after);
}

INSTANTIATE_TEST_SUITE_P(Table, InstallFolder,
                         testing::Values(Row{"MadeUnderAnOpenUmask", std::nullopt, 0755},
                                         Row{"ExistingOpenToAll", 0777, 0755},
                                         Row{"ExistingGroupWritableWithSetgid", 02775, 02755},
                                         Row{"ExistingPrivateStaysPrivate", 0700, 0700}),
                         [](const auto& info) { return info.param.name; });

TEST(InstallFolderLink, ALinkInItsPlaceIsRefusedAndItsTargetLeftAlone) {
    ScratchDir scratch("install_folder_link");
    const fs::path target = scratch.path() / "elsewhere";
    fs::create_directories(target);
    ::chmod(target.c_str(), 0777);
    fs::create_directory_symlink(target, scratch.path() / "Quenlark");

    auto prepared = prepare_install_folder(scratch.path() / "Quenlark");

    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error(),
              (scratch.path() / "Quenlark").string() + " is a link, which is not followed");
    EXPECT_EQ(mode_of(target), 0777u);
}

}  // namespace

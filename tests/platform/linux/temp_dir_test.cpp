#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/private_file.h"
#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::platform::append_private_file;
using quenlark::platform::private_temp_dir;
using quenlark::platform::private_temp_dir_path;
using quenlark::platform::write_private_file;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

std::string read(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class PrivateTempDir : public testing::Test {
protected:
    void SetUp() override {
        environment.unset("XDG_RUNTIME_DIR");
        environment.set("TMPDIR", scratch.path().string());
    }
    fs::path per_user() const {
        return scratch.path() / ("quenlark-" + std::to_string(::geteuid()));
    }

    ScratchDir scratch{"temp_dir"};
    ScopedEnvironment environment;
};

TEST_F(PrivateTempDir, CreatesAPerUserDirectoryClosedToOthers) {
    mode_t old_mask = ::umask(0);  // even so, only the owner may enter
    auto dir = private_temp_dir();
    ::umask(old_mask);
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(*dir, per_user());
    EXPECT_EQ(private_temp_dir_path(), per_user());
    EXPECT_EQ(mode_of(*dir), 0700u);
    EXPECT_TRUE(private_temp_dir().ok()) << "an existing private directory is reused";
}

TEST_F(PrivateTempDir, UsesTheRuntimeDirectoryWhenSet) {
    fs::path runtime = scratch.path() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    environment.set("XDG_RUNTIME_DIR", runtime.string());
    auto dir = private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(*dir, runtime);
    EXPECT_FALSE(fs::exists(per_user()));
}

TEST_F(PrivateTempDir, RefusesADirectoryThatIsNotPrivate) {
    struct Row {
        const char* name;
        void (*plant)(const fs::path& at, const fs::path& elsewhere);
    } rows[] = {
        {"open to others",
         [](const fs::path& at, const fs::path&) {
             fs::create_directory(at);
             fs::permissions(at, fs::perms::all);
         }},
        {"a link to another directory",
         [](const fs::path& at, const fs::path& elsewhere) {
             fs::create_directory(elsewhere);
             fs::permissions(elsewhere, fs::perms::owner_all);
             fs::create_directory_symlink(elsewhere, at);
         }},
        {"a file", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "x"; }},
    };
    for (const auto& row : rows) {
        fs::remove_all(per_user());
        fs::remove_all(scratch.path() / "elsewhere");
        row.plant(per_user(), scratch.path() / "elsewhere");
        auto dir = private_temp_dir();
        ASSERT_FALSE(dir.ok()) << row.name;
        EXPECT_EQ(dir.error(),
                  per_user().string() + " is not a private directory of the current user")
            << row.name;
    }
}

TEST_F(PrivateTempDir, FilesAreOwnerOnlyAndNeverFollowALink) {
    auto dir = private_temp_dir();
    ASSERT_TRUE(dir.ok());
    fs::path file = *dir / "log.txt";
    ASSERT_TRUE(append_private_file(file, "one\n").ok());
    ASSERT_TRUE(append_private_file(file, "two\n").ok());
    EXPECT_EQ(read(file), "one\ntwo\n");
    EXPECT_EQ(mode_of(file), 0600u);
    ASSERT_TRUE(write_private_file(file, "new").ok());
    EXPECT_EQ(read(file), "new");

    fs::path victim = scratch.path() / "victim";
    std::ofstream(victim) << "untouched";
    fs::create_symlink(victim, *dir / "planted");
    for (auto result :
         {append_private_file(*dir / "planted", "x"), write_private_file(*dir / "planted", "x")}) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "Too many levels of symbolic links");
    }
    EXPECT_EQ(read(victim), "untouched");
}

}  // namespace

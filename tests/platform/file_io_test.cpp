#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "os_causes.h"
#include "platform/disk_full.h"

namespace fs = std::filesystem;
using quenlark::platform::InputFile;
using quenlark::platform::OutputFile;
using quenlark::testing_support::missing_directory_cause;

// A spent quota stops a write as a full disk does; the user is told the same.
TEST(OsErrors, FullDiskAndSpentQuotaAreAFullDisk) {
    for (const quenlark::Error& error : quenlark::testing_support::full_disk_causes())
        EXPECT_EQ(error.kind, quenlark::ErrorKind::DiskFull) << error.message;
    EXPECT_EQ(quenlark::testing_support::other_cause().kind, quenlark::ErrorKind::Other);
    for (const std::error_code& code : quenlark::testing_support::full_disk_codes())
        EXPECT_TRUE(quenlark::platform::is_disk_full(code)) << code.message();
    EXPECT_FALSE(quenlark::platform::is_disk_full(quenlark::testing_support::other_code()));
    EXPECT_FALSE(quenlark::platform::is_disk_full(std::error_code()));
}

TEST(FileIo, WritesTruncatesAndReadsBack) {
    fs::path dir = fs::path(testing::TempDir()) / "file_io_test";
    fs::create_directories(dir);
    fs::path file = dir / "data.bin";
    { std::ofstream(file) << "old content that is longer"; }

    auto out = OutputFile::create(file);
    ASSERT_TRUE(out.ok()) << out.error();
    std::array<std::byte, 3> bytes{std::byte{'a'}, std::byte{'b'}, std::byte{'c'}};
    ASSERT_TRUE(out->write_all(bytes).ok());
    ASSERT_TRUE(out->close().ok());

    auto in = InputFile::open(file);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in->size().value(), 3u);
    std::array<std::byte, 8> back{};
    EXPECT_EQ(in->read_at(1, back).value(), 2u);
    EXPECT_EQ(back[0], std::byte{'b'});
}

TEST(FileIo, ReportsTheOsCause) {
    auto missing = InputFile::open("/nonexistent/dir/file");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), missing_directory_cause());
    auto denied = OutputFile::create("/nonexistent/dir/file");
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error(), missing_directory_cause());
}

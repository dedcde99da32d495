#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "os_causes.h"

namespace fs = std::filesystem;
using quenlark::platform::InputFile;
using quenlark::platform::OutputFile;
using quenlark::testing_support::missing_directory_cause;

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

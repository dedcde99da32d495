// The archive hash against coreutils' b2sum (an independent BLAKE2b-512), for sizes around the
// hashing thread's blocks and for the transfer's many small chunks.

#include "install/signature/archive_hash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/process.h"
#include "support/scoped_environment.h"

namespace quenlark::install {
namespace {

// Puts the high half of each byte first, so 0x3f becomes "3f", in the lower case that b2sum
// prints.
std::string hex(const ArchiveDigest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : digest) text += {digits[byte >> 4], digits[byte & 15]};
    return text;
}

// The first 128 characters are the 64 digest bytes in hex, and the file name after them is cut
// off. A failed run returns words that no hex digest can equal, so the comparison fails.
std::string b2sum(const std::filesystem::path& file) {
    auto run = platform::run_and_capture("b2sum", {file.string()});
    if (!run || run->exit_code != 0) return "b2sum failed";
    return run->standard_output.substr(0, 128);
}

TEST(ArchiveHash, MatchesB2sumWhateverTheSizesOfTheChunks) {
    testing_support::ScratchDir scratch("archive-hash");
    constexpr std::size_t block = 256 * 1024;
    struct Case {
        std::size_t total;
        std::size_t chunk;
    } cases[] = {{0, 1},
                 {1, 1},
                 {block - 1, block - 1},
                 {block, block},
                 {block + 1, 7},
                 {5 * block + 3, 16384},
                 {9 * block, 3 * block + 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " bytes in chunks of " + std::to_string(c.chunk));
        std::string bytes(c.total, '\0');
        // Without the shifted term the bytes would repeat every 256.
        for (std::size_t i = 0; i < c.total; ++i)
            bytes[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xff);
        auto file = scratch.path() / "data.bin";
        // The temporary stream closes at the end of this statement, so b2sum later reads a
        // complete file.
        std::ofstream(file, std::ios::binary) << bytes;

        ArchiveHash hash;
        // A total of 0 makes no update at all and checks the hash of empty input.
        for (std::size_t at = 0; at < c.total; at += c.chunk) {
            // The last piece may be shorter: block + 1 bytes in sevens end with a piece of 2.
            auto piece =
                std::as_bytes(std::span(bytes)).subspan(at, std::min(c.chunk, c.total - at));
            hash.update(piece);
        }
        EXPECT_EQ(hex(hash.finish()), b2sum(file));
    }
}

}  // namespace
}  // namespace quenlark::install

// Each decoder on its own: it resumes correctly across the smallest pieces of input and
// output, and an entry whose data is cut, longer or shorter than declared, or whose CRC-32
// differs never reads as complete.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "install/zip/compression_method.h"
#include "install/zip/zip_archive.h"
#include "install/zip_test_support.h"

namespace quenlark::testing_zip {
namespace {

using zip::ZipArchive;
using zip::ZipEntry;

// The method serves only as the last part of the test's name, so it must be unique and made of
// letters, digits and underscores.
struct DecoderCase {
    const char* fixture;
    const char* method;
};

// Each archive must hold the same readme.txt, since every decoder's output is compared with the
// one payload file.
const DecoderCase decoder_cases[] = {
    {"infozip_stored.zip", "stored"},
    {"infozip_deflate.zip", "deflate"},
    {"7z_deflate64.zip", "deflate64"},
    {"7z_bzip2.zip", "bzip2"},
    {"7z_lzma.zip", "lzma"},
    {"py_lzma.zip", "lzma_python"},
    {"7z_lzma_no_end_marker.zip", "lzma_no_end_marker"},
    {"gen_zstd.zip", "zstd"},
    {"gen_xz.zip", "xz"},
};

const std::string entry_name = "readme.txt";

// Kept together because reading an entry needs the archive it came from.
struct OpenedEntry {
    ZipArchive archive;
    ZipEntry entry;
};

// Looks the entry up by name, as archivers may order entries differently. It returns a value, so
// the ASSERT macros, which need a void function, cannot be used here.
OpenedEntry open_entry(const char* name) {
    auto file = platform::InputFile::open(fixture(name));
    EXPECT_TRUE(file.ok());
    auto archive = ZipArchive::open(std::move(*file));
    EXPECT_TRUE(archive.ok()) << archive.error();
    for (std::uint64_t i = 0; i < archive->entry_count(); ++i) {
        auto entry = archive->entry(i);
        EXPECT_TRUE(entry.ok()) << entry.error();
        if (entry->name == entry_name) return {std::move(*archive), *entry};
    }
    ADD_FAILURE() << name << " has no " << entry_name;
    return {std::move(*archive), {}};
}

// Cuts the entry's raw data straight out of the file, so a decoder can be fed without the archive
// reader and its length and CRC-32 checks.
std::string compressed_bytes(const char* name, const ZipEntry& entry) {
    return read_file(fixture(name)).substr(entry.data_offset, entry.compressed_size);
}

class ZipDecoders : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(ZipDecoders, ResumesAcrossTinyPieces) {
    auto opened = open_entry(GetParam().fixture);
    std::string data = compressed_bytes(GetParam().fixture, opened.entry);
    std::string expected = read_file(fixture("payload") / entry_name);
    // The pairs starve each side in turn: 1/1 stops at every byte, 3/7 keeps the boundaries from
    // lining up, 4096/1 leaves input waiting for room, and 1/65536 leaves room waiting for input.
    for (auto [in_piece, out_piece] : {std::pair{1, 1}, {3, 7}, {4096, 1}, {1, 65536}}) {
        // A decoder carries its state through one stream, so each pair of sizes starts with a new
        // one.
        auto decoder = zip::make_decoder(opened.entry);
        ASSERT_TRUE(decoder.ok());
        auto decoded = decode_in_pieces(**decoder, data, in_piece, out_piece);
        EXPECT_TRUE(decoded.ok()) << in_piece << "/" << out_piece << ": " << decoded.error();
        // Compared with == so that a mismatch does not print the whole payload.
        if (decoded.ok()) EXPECT_TRUE(*decoded == expected) << in_piece << "/" << out_piece;
    }
}

// Deflate goes through ISA-L where the build has it; zlib's decoder is the fallback and
// must hold up the same way.
TEST(ZipDecoders, ZlibFallbackDecodesDeflate) {
    const char* name = "infozip_deflate.zip";
    auto opened = open_entry(name);
    std::string data = compressed_bytes(name, opened.entry);
    for (auto [in_piece, out_piece] : {std::pair{1, 1}, {4096, 65536}}) {
        auto decoder = zip::make_zlib_deflate_decoder();
        ASSERT_TRUE(decoder.ok());
        auto decoded = decode_in_pieces(**decoder, data, in_piece, out_piece);
        ASSERT_TRUE(decoded.ok()) << in_piece << "/" << out_piece << ": " << decoded.error();
        EXPECT_TRUE(*decoded == read_file(fixture("payload") / entry_name));
    }
    auto decoder = zip::make_zlib_deflate_decoder();
    ASSERT_TRUE(decoder.ok());
    // Half the stream must be an error, not a shorter text that passes as complete.
    EXPECT_FALSE(decode_in_pieces(**decoder, data.substr(0, data.size() / 2), 4096, 65536).ok());
}

// Reads the whole entry as the extraction does; the error, if any.
std::string read_error(ZipArchive& archive, const ZipEntry& entry) {
    // An entry can be refused here or during a later read; both count as the error.
    auto reader = archive.read(entry);
    if (!reader) return reader.error();
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        auto count = reader->read(buffer);
        if (!count) return count.error();
        // Zero marks the end of the entry. Reading on until then matters, because a wrong length
        // or CRC-32 may show only once the last byte is out.
        if (*count == 0) return "";
    }
}

TEST_P(ZipDecoders, DamagedEntriesFailToRead) {
    auto opened = open_entry(GetParam().fixture);
    // The untouched entry reads cleanly first, so the failures below come from the damage alone.
    EXPECT_EQ(read_error(opened.archive, opened.entry), "");

    struct Damage {
        const char* what;
        void (*apply)(ZipEntry&);
    };
    // Each change is made to the parsed entry, not to the file, so one open archive serves them
    // all. Flipping one bit of the CRC-32 makes it differ whatever its value.
    const Damage damages[] = {
        {"cut in half", [](ZipEntry& e) { e.compressed_size /= 2; }},
        {"declared one byte shorter", [](ZipEntry& e) { e.uncompressed_size -= 1; }},
        {"declared one byte longer", [](ZipEntry& e) { e.uncompressed_size += 1; }},
        {"other CRC-32", [](ZipEntry& e) { e.crc32 ^= 1; }},
    };
    for (const auto& damage : damages) {
        // A fresh copy each time, so that the damages do not add up.
        ZipEntry entry = opened.entry;
        damage.apply(entry);
        EXPECT_NE(read_error(opened.archive, entry), "") << damage.what;
    }
    ZipEntry bad_crc = opened.entry;
    bad_crc.crc32 ^= 1;
    // rfind from position 0 tests the start of the text. Only this damage has its message pinned;
    // the others need just some error.
    EXPECT_EQ(read_error(opened.archive, bad_crc).rfind("CRC-32 mismatch", 0), 0u);
}

// Names each run after its method, as in Methods/ZipDecoders.DamagedEntriesFailToRead/xz, instead
// of by its index.
INSTANTIATE_TEST_SUITE_P(Methods, ZipDecoders, ::testing::ValuesIn(decoder_cases),
                         [](const auto& info) { return std::string(info.param.method); });

// GoogleTest finds this through the type's namespace. Without it, a case would be printed as raw
// bytes, which here are pointers.
void PrintTo(const DecoderCase& c, std::ostream* out) { *out << c.fixture; }

}  // namespace
}  // namespace quenlark::testing_zip

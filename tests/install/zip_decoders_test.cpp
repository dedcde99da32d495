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

struct DecoderCase {
    const char* fixture;
    const char* method;
};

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

struct OpenedEntry {
    ZipArchive archive;
    ZipEntry entry;
};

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

std::string compressed_bytes(const char* name, const ZipEntry& entry) {
    return read_file(fixture(name)).substr(entry.data_offset, entry.compressed_size);
}

// Drives a decoder by hand, `in_piece` bytes in and `out_piece` bytes out at a time.
Result<std::string> decode_in_pieces(zip::Decoder& decoder, std::string_view data,
                                     std::size_t in_piece, std::size_t out_piece) {
    std::string out;
    std::string buffer(out_piece, '\0');
    std::size_t pos = 0;
    for (int idle = 0; idle < 3;) {
        auto input = std::as_bytes(std::span(data.substr(pos, in_piece)));
        bool last = pos + input.size() == data.size();
        auto step = decoder.decode(input, last, std::as_writable_bytes(std::span(buffer)));
        if (!step) return fail(step);
        pos += step->consumed;
        out.append(buffer, 0, step->produced);
        if (step->finished) return out;
        idle = step->consumed == 0 && step->produced == 0 ? idle + 1 : 0;
    }
    return fail("the decoder stalled");
}

class ZipDecoders : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(ZipDecoders, ResumesAcrossTinyPieces) {
    auto opened = open_entry(GetParam().fixture);
    std::string data = compressed_bytes(GetParam().fixture, opened.entry);
    std::string expected = read_file(fixture("payload") / entry_name);
    for (auto [in_piece, out_piece] : {std::pair{1, 1}, {3, 7}, {4096, 1}, {1, 65536}}) {
        auto decoder = zip::make_decoder(opened.entry);
        ASSERT_TRUE(decoder.ok());
        auto decoded = decode_in_pieces(**decoder, data, in_piece, out_piece);
        EXPECT_TRUE(decoded.ok()) << in_piece << "/" << out_piece << ": " << decoded.error();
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
    EXPECT_FALSE(decode_in_pieces(**decoder, data.substr(0, data.size() / 2), 4096, 65536).ok());
}

// Reads the whole entry as the extraction does; the error, if any.
std::string read_error(ZipArchive& archive, const ZipEntry& entry) {
    auto reader = archive.read(entry);
    if (!reader) return reader.error();
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        auto count = reader->read(buffer);
        if (!count) return count.error();
        if (*count == 0) return "";
    }
}

TEST_P(ZipDecoders, DamagedEntriesFailToRead) {
    auto opened = open_entry(GetParam().fixture);
    EXPECT_EQ(read_error(opened.archive, opened.entry), "");

    struct Damage {
        const char* what;
        void (*apply)(ZipEntry&);
    };
    const Damage damages[] = {
        {"cut in half", [](ZipEntry& e) { e.compressed_size /= 2; }},
        {"declared one byte shorter", [](ZipEntry& e) { e.uncompressed_size -= 1; }},
        {"declared one byte longer", [](ZipEntry& e) { e.uncompressed_size += 1; }},
        {"other CRC-32", [](ZipEntry& e) { e.crc32 ^= 1; }},
    };
    for (const auto& damage : damages) {
        ZipEntry entry = opened.entry;
        damage.apply(entry);
        EXPECT_NE(read_error(opened.archive, entry), "") << damage.what;
    }
    ZipEntry bad_crc = opened.entry;
    bad_crc.crc32 ^= 1;
    EXPECT_EQ(read_error(opened.archive, bad_crc).rfind("CRC-32 mismatch", 0), 0u);
}

// About 1 MiB that a real encoder packs with every kind of Deflate64 symbol: words, runs
// longer than 258 bytes, repeats from 33 to 64 KiB back, and stretches of noise.
std::string varied_data() {
    std::string data;
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    const char* words[] = {"quenlark ", "desktop ", "installer ", "archive ", "window ", "\n"};
    while (data.size() < (1u << 20)) {
        switch (next() % 4) {
            case 0:
                for (int i = 0; i < 200; ++i) data += words[next() % 6];
                break;
            case 1:
                data.append(300 + next() % 5000, static_cast<char>('a' + next() % 26));
                break;
            case 2:
                if (data.size() > 65536)
                    data += data.substr(data.size() - 33000 - next() % 32000, 1000 + next() % 4000);
                break;
            default:
                for (int i = 0; i < 3000; ++i) data += static_cast<char>(next());
        }
    }
    return data;
}

// Larger than the decoder's own buffer, so matches cross its slides, and decoded in pieces
// of many sizes: the bytes must be those the encoder was given.
TEST(ZipDeflate64Decoder, DecodesWhatSevenZipPackedAcrossPieces) {
    fs::path dir = fresh_sandbox();
    std::string data = varied_data();
    std::ofstream(dir / "varied.bin", std::ios::binary) << data;
    std::string pack = "cd '" + dir.string() +
                       "' && 7z a -bd -tzip -mm=Deflate64 -mx=9 varied.zip varied.bin >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);

    auto file = platform::InputFile::open(dir / "varied.zip");
    ASSERT_TRUE(file.ok());
    auto archive = ZipArchive::open(std::move(*file));
    ASSERT_TRUE(archive.ok()) << archive.error();
    auto entry = archive->entry(0);
    ASSERT_TRUE(entry.ok()) << entry.error();
    ASSERT_EQ(entry->method, 9);
    std::string packed =
        read_file(dir / "varied.zip").substr(entry->data_offset, entry->compressed_size);
    for (auto [in_piece, out_piece] :
         {std::pair{packed.size(), data.size()}, {1, 1 << 16}, {17, 333}, {65536, 1}}) {
        auto decoder = zip::make_decoder(*entry);
        ASSERT_TRUE(decoder.ok());
        auto decoded = decode_in_pieces(**decoder, packed, in_piece, out_piece);
        ASSERT_TRUE(decoded.ok()) << in_piece << "/" << out_piece << ": " << decoded.error();
        EXPECT_TRUE(*decoded == data) << in_piece << "/" << out_piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, ZipDecoders, ::testing::ValuesIn(decoder_cases),
                         [](const auto& info) { return std::string(info.param.method); });

void PrintTo(const DecoderCase& c, std::ostream* out) { *out << c.fixture; }

}  // namespace
}  // namespace quenlark::testing_zip

// A Deflate64 stream that 7-Zip packs at test time, larger than the decoder's own buffer so
// that matches cross its slides, decoded in pieces of many sizes. Linux only: it runs 7z.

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

}  // namespace
}  // namespace quenlark::testing_zip

// Every compression method and archive structure, from archives made by real tools (and the
// generator for what no tool writes), extracts to exactly the payload's bytes.

#include <gtest/gtest.h>

#include "install/extraction.h"
#include "install/zip_test_support.h"

namespace quenlark::testing_zip {
namespace {

struct MethodCase {
    const char* fixture;
    const char* made_by;
};

const MethodCase method_cases[] = {
    {"7z_deflate64.zip", "7-Zip, Deflate64"},
    {"7z_bzip2.zip", "7-Zip, bzip2"},
    {"7z_lzma.zip", "7-Zip, LZMA with the ZIP header and end marker"},
    {"7z_lzma_no_end_marker.zip", "7-Zip, LZMA ending at the entry's size"},
    {"py_lzma.zip", "Python zipfile, LZMA with end marker"},
    {"py_bzip2.zip", "Python zipfile, bzip2"},
    {"py_zip64.zip", "Python zipfile, forced ZIP64 extra fields"},
    {"py_descriptors.zip", "Python zipfile to a pipe, data descriptors"},
    {"infozip_deflate.zip", "Info-ZIP, Deflate, archive comment"},
    {"infozip_stored.zip", "Info-ZIP, stored"},
    {"gen_zstd.zip", "generator around zstd, Zstandard"},
    {"gen_xz.zip", "generator around xz, XZ"},
    {"gen_zip64.zip", "generator, ZIP64 end record, locator and extra fields"},
    {"gen_comment_decoy.zip", "generator, end-record signature inside the comment"},
};

class ZipMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ZipMethods, ExtractsThePayloadExactly) {
    fs::path install = fresh_sandbox() / "Quenlark";
    fs::create_directories(install);
    fs::path archive = install / "quenlark_download.zip";
    fs::copy_file(fixture(GetParam().fixture), archive);

    auto executable = install::extract_archive(archive, install);
    ASSERT_TRUE(executable.ok()) << GetParam().made_by << ": " << executable.error();
    EXPECT_EQ(*executable, install / "quenlark-desktop.exe");

    fs::path payload = fixture("payload");
    EXPECT_EQ(tree(install), tree(payload)) << GetParam().made_by;
    for (const auto& name : tree(payload)) {
        if (name.back() == '/') continue;
        EXPECT_EQ(read_file(install / name), read_file(payload / name))
            << GetParam().made_by << ": " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ZipMethods, ::testing::ValuesIn(method_cases),
                         [](const auto& info) {
                             std::string name = info.param.fixture;
                             return name.substr(0, name.find('.'));
                         });

// Short names in test listings instead of the parameter's bytes.
void PrintTo(const MethodCase& c, std::ostream* out) { *out << c.fixture; }

// Length code 285 with all 16 extra bits (65538-byte matches, running past 128 KiB of
// output) and distance codes 30 and 31, up to the full 64 KiB window: codes that no
// packaged encoder emits. 7-Zip decodes the same stream to the same bytes.
TEST(ZipDeflate64, DecodesLongestMatchAndFarthestDistances) {
    fs::path install = fresh_sandbox() / "Quenlark";
    fs::create_directories(install);
    fs::path archive = install / "quenlark_download.zip";
    fs::copy_file(fixture("gen_deflate64_long.zip"), archive);

    auto executable = install::extract_archive(archive, install);
    ASSERT_TRUE(executable.ok()) << executable.error();
    EXPECT_EQ(read_file(install / "long.bin"), read_file(fixture("gen_deflate64_long.bin")));
}

}  // namespace
}  // namespace quenlark::testing_zip

#pragma once
// Shared by the archive tests: the committed fixtures and their entry names, the names that
// try to escape the install directory, a fresh sandbox per test, the whole tree below a
// directory as relative paths, and a decoder driven by hand in pieces.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install/zip/decoder.h"
#include "install/zip/zip_archive.h"
#include "platform/result.h"
#include "support/read_file.h"

namespace quenlark::testing_zip {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) {
    return fs::path(QUENLARK_SOURCE_DIR) / "tests/fixtures/zip" / name;
}

using testing_support::read_file;

// Entry names that would write outside the install directory: parent steps, absolute and
// drive paths, and a NUL byte that would cut the name short. The name check refuses each, and
// gen_names.zip holds each as an entry that the extraction must skip.
inline const std::vector<std::string> escaping_names = {
    "../evil.txt",         "/abs.txt",      "\\abs.txt",
    "C:/abs.txt",          "c:rel.txt",     std::string("nul\0byte.txt", 12),
    "sub/../../evil2.txt", "..\\evil3.txt",
};

// The names of an archive's entries, in central-directory order.
inline std::vector<std::string> entry_names(const fs::path& archive_path) {
    std::vector<std::string> names;
    auto file = platform::InputFile::open(archive_path);
    EXPECT_TRUE(file.ok()) << archive_path;
    if (!file.ok()) return names;
    auto archive = zip::ZipArchive::open(std::move(*file));
    EXPECT_TRUE(archive.ok()) << archive_path << ": " << archive.error();
    if (!archive.ok()) return names;
    for (std::uint64_t i = 0; i < archive->entry_count(); ++i) {
        auto entry = archive->entry(i);
        EXPECT_TRUE(entry.ok()) << archive_path << ": " << entry.error();
        if (!entry.ok()) break;
        names.push_back(entry->name);
    }
    return names;
}

// An empty directory of its own for the running test.
inline fs::path fresh_sandbox() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path dir =
        fs::path(::testing::TempDir()) / "quenlark_zip" / (name + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Every path below `root` (directories end in "/"), without following links.
inline std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(item.path(), root).generic_string();
        found.insert(item.is_directory() ? relative + "/" : relative);
    }
    return found;
}

// Drives a decoder by hand, `in_piece` bytes in and `out_piece` bytes out at a time.
inline Result<std::string> decode_in_pieces(zip::Decoder& decoder, std::string_view data,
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

}  // namespace quenlark::testing_zip

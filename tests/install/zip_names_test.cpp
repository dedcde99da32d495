// Entry names: how stored names become text, and which names may be written where.

#include <gtest/gtest.h>

#include "install/zip/cp437.h"
#include "install/zip/enclosed_name.h"
#include "install/zip/zip_archive.h"
#include "install/zip_test_support.h"

namespace quenlark::testing_zip {
namespace {

TEST(ZipNames, EnclosedNameRejectsEscapesAndKeepsTheRest) {
    struct Case {
        std::string name;
        const char* path;  // nullptr: rejected
    };
    for (const auto& name : escaping_names) {
        EXPECT_FALSE(zip::enclosed_name(name).has_value()) << name;
    }
    const Case cases[] = {
        {"\\\\server\\share\\x.txt", nullptr},
        {"a/b/../../..", nullptr},
        {"a/../b.txt", "a/../b.txt"},
        {"./dot.txt", "./dot.txt"},
        {"docs/", "docs/"},
        {"x/y/z.txt", "x/y/z.txt"},
        {"win\\sep.txt", "win/sep.txt"},
        {"a//b.txt", "a//b.txt"},
        {"..dots..txt", "..dots..txt"},
        // Names Windows would write elsewhere or open as a device, refused everywhere.
        {"ab:c.txt", nullptr},
        {"a.txt:hidden", nullptr},
        {"a.txt::$DATA", nullptr},
        {"dir/a.txt:stream", nullptr},
        {"evil.", nullptr},
        {"evil ", nullptr},
        {"evil. ", nullptr},
        {"dir ./x.txt", nullptr},
        {".. /x.txt", nullptr},
        {"... ", nullptr},
        {"CON", nullptr},
        {"nul.txt", nullptr},
        {"Aux.tar.gz", nullptr},
        {"prn", nullptr},
        {"CON .txt", nullptr},
        {"CONOUT$", nullptr},
        {"COM1", nullptr},
        {"com9.log", nullptr},
        {"LPT1.txt", nullptr},
        {"lpt\xC2\xB9", nullptr},
        {"sub/NUL/x.txt", nullptr},
        {"CONSOLE.txt", "CONSOLE.txt"},
        {"com10", "com10"},
        {"lpt", "lpt"},
        {"nul_.txt", "nul_.txt"},
        {".hidden", ".hidden"},
        {"v1.2/icon.png", "v1.2/icon.png"},
    };
    for (const auto& c : cases) {
        auto path = zip::enclosed_name(c.name);
        if (c.path == nullptr) {
            EXPECT_FALSE(path.has_value()) << c.name;
        } else {
            ASSERT_TRUE(path.has_value()) << c.name;
            EXPECT_EQ(path->string(), c.path) << c.name;
        }
    }
}

TEST(ZipNames, CodePage437UpperHalf) {
    EXPECT_EQ(zip::cp437_to_utf8("caf\x82 \x9c \xe1 \xfe A\\"), "café £ ß ■ A\\");
}

// Stored names come out as UTF-8 text: code page 437 unless flagged UTF-8, and the
// Unicode Path field only when its CRC-32 matches the stored name.
TEST(ZipNames, DecodesStoredNames) {
    const std::vector<std::string> expected = {"café.txt", "日本.txt", "ünïcode.txt", "stale.txt",
                                               "quenlark-desktop.exe"};
    EXPECT_EQ(entry_names(fixture("gen_encoded_names.zip")), expected);
}

// Entries may be visited in any order; the directory is walked again when needed.
TEST(ZipNames, EntriesByIndexInAnyOrder) {
    auto file = platform::InputFile::open(fixture("gen_encoded_names.zip"));
    ASSERT_TRUE(file.ok());
    auto archive = zip::ZipArchive::open(std::move(*file));
    ASSERT_TRUE(archive.ok());
    EXPECT_EQ(archive->entry(3)->name, "stale.txt");
    EXPECT_EQ(archive->entry(1)->name, "日本.txt");
    EXPECT_EQ(archive->entry(4)->name, "quenlark-desktop.exe");
    EXPECT_FALSE(archive->entry(5).ok());
}

}  // namespace
}  // namespace quenlark::testing_zip

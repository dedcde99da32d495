#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace quenlark::platform;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf16, DecodesPairsAndReplacesUnpairedSurrogates) {
    struct Row {
        std::u16string units;
        std::string utf8;
    } rows[] = {
        {u"Local Disk  ", "Local Disk  "},
        {u"\u6570\u636e", "\xE6\x95\xB0\xE6\x8D\xAE"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\u00e9\u07ff\u0800", "\xC3\xA9\xDF\xBF\xE0\xA0\x80"},
        {std::u16string{u'a', char16_t(0xD800), u'b'}, "a" + kReplacement + "b"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD83D)}, kReplacement + kReplacement},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         kReplacement + "\xF0\x9F\x98\x80"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(utf16_to_utf8(row.units), row.utf8) << row.utf8;
        if (row.utf8.find(kReplacement) == std::string::npos) {
            EXPECT_EQ(utf8_to_utf16(row.utf8), row.units) << row.utf8;
        }
    }
    EXPECT_EQ(utf8_to_utf16("a\xFF"
                            "b\xED\xA0\x80"),
              u"a\uFFFDb\uFFFD");
}

// The same UTF-8 text comes back from the path it names, whatever form the OS keeps it in.
TEST(PathText, RoundTripsThroughTheOsPathForm) {
    for (std::string text :
         {"Quenlark", "O'Neil/\xE6\x95\xB0\xE6\x8D\xAE", "\xF0\x9F\x98\x80.lnk"}) {
        EXPECT_EQ(path_text(path_from_text(text)), text);
        EXPECT_EQ(path_from_text(text).filename(),
                  std::filesystem::path(std::u8string(text.begin(), text.end())).filename());
    }
}

}  // namespace

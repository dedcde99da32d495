// Quoting for the PowerShell and VBScript literals, and the warnings line escapes.

#include "commands/shortcuts/shortcut_quoting.h"

#include <gtest/gtest.h>

#include <string>

using namespace quenlark::commands;

namespace {

// PowerShell also accepts the four typographic single quotes as string delimiters, so they are
// doubled like the plain apostrophe. VBScript strings end only at the plain double quote, so just
// that one is doubled.
TEST(ShortcutQuoting, DoublesOnlyTheQuotesOfEachLanguage) {
    struct Row {
        std::string text, powershell, vbscript;
    };
    const Row rows[] = {
        {"C:\\Users\\O'Neil", "C:\\Users\\O''Neil", "C:\\Users\\O'Neil"},
        {"\u2018a\u2019b\u201ac\u201bd", "\u2018\u2018a\u2019\u2019b\u201a\u201ac\u201b\u201bd",
         "\u2018a\u2019b\u201ac\u201bd"},
        {"say \"hi\" \u201cok\u201d", "say \"hi\" \u201cok\u201d", "say \"\"hi\"\" \u201cok\u201d"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(powershell_quoted(row.text), row.powershell) << row.text;
        EXPECT_EQ(vbscript_quoted(row.text), row.vbscript) << row.text;
    }
}

TEST(ShortcutQuoting, WarningsLineEscapesBackslashQuoteAndControls) {
    // Controls without a short escape are written as hexadecimal code points. The bytes C2 85 are
    // one character, U+0085, and give one escape, while the printable U+00E9 passes unchanged.
    EXPECT_EQ(warnings_line({"a \"b\" C:\\x", "line\nnext\ttab\r\x01\x7f\xc2\x85\u00e9"}),
              "Shortcut warnings: [\"a \\\"b\\\" C:\\\\x\", "
              "\"line\\nnext\\ttab\\r\\u{1}\\u{7f}\\u{85}\u00e9\"]");
    EXPECT_EQ(warnings_line({"only"}), "Shortcut warnings: [\"only\"]");
}

}  // namespace

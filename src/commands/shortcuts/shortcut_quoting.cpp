/*
 * Escapes text for three kinds of literal by copying it byte by byte and expanding only what the
 * literal's syntax treats specially. The two script forms return just the body, and the caller
 * supplies the surrounding quotes; escaped_quoted adds its own. warnings_line joins such quoted
 * strings, so a message with quotes or line breaks still stays one item on one line.
 */
#include "commands/shortcuts/shortcut_quoting.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace quenlark::commands {
namespace {

// U+2018 to U+201B in UTF-8 are E2 80 98 to E2 80 9B.
std::size_t typographic_quote_length(std::string_view text, std::size_t at) {
    // Near the end substr gives a shorter piece, and the size check keeps the read of the third
    // byte inside the text.
    if (text.substr(at, 2) != "\xE2\x80" || at + 2 >= text.size()) return 0;
    auto last = static_cast<unsigned char>(text[at + 2]);
    return last >= 0x98 && last <= 0x9B ? 3 : 0;
}

void append_control_escape(std::string& out, std::uint32_t code) {
    switch (code) {
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case 0:
            out += "\\0";
            return;
        default:
            break;
    }
    std::array<char, 16> buffer;
    std::snprintf(buffer.data(), buffer.size(), "\\u{%x}", static_cast<unsigned>(code));
    out += buffer.data();
}

// A C1 control character (U+0080 to U+009F) is C2 80 to C2 9F in UTF-8.
bool is_c1_control(std::string_view text, std::size_t at) {
    return text[at] == '\xC2' && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string powershell_quoted(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = text[at] == '\'' ? 1 : typographic_quote_length(text, at);
        if (length > 0) {
            // The quote is doubled with its own bytes, not with an ASCII quote: E2 80 99 comes out
            // as E2 80 99 E2 80 99.
            out.append(text.substr(at, length));
            out.append(text.substr(at, length));
            at += length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string vbscript_quoted(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        // Looking at single bytes is enough, because 0x22 never occurs inside a multi-byte UTF-8
        // character.
        if (c == '"') out += '"';
    }
    return out;
}

std::string escaped_quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto c = static_cast<unsigned char>(text[at]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            append_control_escape(out, c);
        } else if (is_c1_control(text, at)) {
            append_control_escape(out, static_cast<unsigned char>(text[++at]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string warnings_line(const std::vector<std::string>& messages) {
    std::string line = "Shortcut warnings: [";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) line += ", ";
        line += escaped_quoted(messages[i]);
    }
    return line + "]";
}

}  // namespace quenlark::commands

/*
 * Turns %XX escapes into bytes in one pass and returns the result as valid UTF-8; a malformed
 * escape stays as literal text.
 */
#include "shell/percent_decode.h"

#include "platform/utf8.h"

namespace quenlark::shell {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" is
        // copied unchanged.
        bool escape = text[i] == '%' && i + 2 < text.size();
        int high = escape ? hex_value(text[i + 1]) : -1;
        int low = high >= 0 ? hex_value(text[i + 2]) : -1;
        if (low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    // Conversion waits for the whole byte string because one character can span several escapes,
    // as in "%C3%A9".
    return platform::to_valid_utf8(bytes);
}

}  // namespace quenlark::shell

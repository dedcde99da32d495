/*
 * Trims by code point but cuts by byte, walking inwards from both ends of the text.
 */
#include "commands/shortcuts/shortcut_text.h"

#include "platform/utf8.h"

namespace quenlark::commands {
namespace {

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trimmed(std::string_view text) {
    // Offsets are computed from code points, so the bytes must be valid UTF-8 for the two to
    // agree; the result is cut from this copy.
    std::string valid = platform::to_valid_utf8(text);
    std::u32string points = platform::code_points(valid);
    std::size_t first = 0;
    std::size_t last = points.size();
    // Byte offsets that move along with the code point indexes: a leading U+3000 advances first by
    // 1 and begin by 3.
    std::size_t begin = 0;
    std::size_t end = valid.size();
    while (first < last && is_white_space(points[first])) begin += utf8_length(points[first++]);
    while (last > first && is_white_space(points[last - 1])) end -= utf8_length(points[--last]);
    return valid.substr(begin, end - begin);
}

}  // namespace quenlark::commands

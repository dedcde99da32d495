/*
 * Makes arbitrary bytes usable as text. valid_utf8 is the base: classify reads a lead byte,
 * valid_prefix measures the sequence, and broken ones are replaced. path_text and trimmed pass
 * their input through it, which lets trimmed use code_points, a decoder that does no checking of
 * its own.
 */
#include "commands/shortcut_text.h"

#include <array>
#include <cstdint>

namespace quenlark::commands {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The two bounds concern the second byte alone; later bytes may be anything from 0x80 to 0xBF.
struct LeadByte {
    std::size_t length;  // 0: not a lead byte
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
};

// Limits of the second byte exclude overlong forms, surrogates and values above U+10FFFF.
LeadByte classify(unsigned char c) {
    // Starts at 0xC2 because 0xC0 and 0xC1 could only lead overlong forms.
    if (c >= 0xC2 && c <= 0xDF) return {2};
    if (c == 0xE0) return {3, 0xA0, 0xBF};
    if (c == 0xED) return {3, 0x80, 0x9F};
    // Must stay below the tests for 0xE0 and 0xED, which this range includes.
    if (c >= 0xE1 && c <= 0xEF) return {3};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3) return {4};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

// How many bytes from `at` form the longest valid start of the sequence led by bytes[at].
std::size_t valid_prefix(std::string_view bytes, std::size_t at, const LeadByte& lead) {
    // The lead byte itself counts. E2 82 41 gives 2, because 41 is no continuation byte; F0 80
    // gives 1, because 80 is below the bound 90.
    std::size_t count = 1;
    while (count < lead.length && at + count < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[at + count]);
        unsigned char low = count == 1 ? lead.second_low : 0x80;
        unsigned char high = count == 1 ? lead.second_high : 0xBF;
        if (c < low || c > high) break;
        ++count;
    }
    return count;
}

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[at]);
        if (c < 0x80) {
            text += static_cast<char>(c);
            ++at;
            continue;
        }
        LeadByte lead = classify(c);
        std::size_t length = lead.length == 0 ? 1 : valid_prefix(bytes, at, lead);
        // Equal lengths mean a complete sequence. A byte that cannot lead has length 0 against 1
        // and is replaced. E2 82 41 becomes one replacement character and then "A", as the two
        // bytes are skipped together.
        if (length == lead.length) {
            text.append(bytes.substr(at, length));
        } else {
            text.append(kReplacement);
        }
        at += length;
    }
    return text;
}

std::string path_text(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return valid_utf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::u32string code_points(std::string_view text) {
    std::u32string points;
    for (std::size_t at = 0; at < text.size();) {
        auto c = static_cast<unsigned char>(text[at]);
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The shift leaves the lead byte's payload bits. For E2 82 AC the mask is 0x0F, giving 2,
        // then 0x82, then 0x20AC.
        char32_t value = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
            value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        points += value;
        at += length;
    }
    return points;
}

// Tests code points but cuts at byte offsets, which works because valid text uses the shortest
// form that utf8_length assumes. A no-break space, "ok" and a newline are 5 bytes: begin becomes
// 2, end 4, leaving "ok". For nothing but white space the first loop takes it all and the result
// is empty.
std::string trimmed(std::string_view text) {
    std::string valid = valid_utf8(text);
    std::u32string points = code_points(valid);
    std::size_t first = 0;
    std::size_t last = points.size();
    std::size_t begin = 0;
    std::size_t end = valid.size();
    while (first < last && is_white_space(points[first])) begin += utf8_length(points[first++]);
    while (last > first && is_white_space(points[last - 1])) end -= utf8_length(points[--last]);
    return valid.substr(begin, end - begin);
}

}  // namespace quenlark::commands

/*
 * Checks UTF-8 and converts between it, UTF-16 and paths; a conversion puts U+FFFD where input
 * cannot be decoded instead of failing. valid_sequence_length alone decides what is well formed,
 * and is_valid_utf8 and to_valid_utf8 walk the text with it, one sequence at a time. utf8_to_utf16
 * and path_from_text repair their input through to_valid_utf8 first, so what follows meets only
 * valid sequences. In the other direction utf16_to_utf8 pairs the surrogates itself and leaves the
 * encoding to append_utf8.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace quenlark::platform {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is invalid.
std::size_t valid_sequence_length(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    // Read without a bounds check, so `s` must not be empty; the callers loop only while text is
    // left.
    std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    // Leads C0 and C1 could only begin overlong forms of ASCII, so the range starts at C2. They,
    // stray continuation bytes and F5 to FF fall through to the final 0.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        std::uint8_t second = byte(1);
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        if (lead == 0xED && second > 0x9F) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        std::uint8_t second = byte(1);
        if (lead == 0xF0 && second < 0x90) return 0;  // overlong
        if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

constexpr char32_t kReplacement = 0xFFFD;

// Does not check `code`: the caller has to replace surrogates beforehand, or invalid UTF-8 comes
// out.
void append_utf8(std::string& out, char32_t code) {
    auto put = [&](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        // U+00E9, for example, gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

// The code point of one sequence that valid_sequence_length accepted.
char32_t decode_valid(std::string_view sequence) {
    auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<std::uint8_t>(sequence[i]));
    };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        default:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                   (byte(3) & 0x3F);
    }
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t length = valid_sequence_length(bytes);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t length = valid_sequence_length(bytes);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Skip the lead byte and the continuation bytes that cannot start a sequence.
            bytes.remove_prefix(1);
            // For the bytes E2 82 41 this drops 82 along with its lead E2, so a single U+FFFD
            // precedes the "A".
            while (!bytes.empty() && (static_cast<std::uint8_t>(bytes[0]) & 0xC0) == 0x80)
                bytes.remove_prefix(1);
            continue;
        }
        out.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        bool high = code >= 0xD800 && code <= 0xDBFF;
        bool low_follows = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (high && low_follows) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Advancing `i`
            // here uses up the low half, which would otherwise be replaced as unpaired on the next
            // round.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        append_utf8(out, code);
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view bytes) {
    std::string valid = to_valid_utf8(bytes);
    std::u16string out;
    // Enough for any text: a sequence of one to three bytes becomes one unit, one of four bytes
    // becomes two.
    out.reserve(valid.size());
    for (std::string_view rest = valid; !rest.empty();) {
        // Cannot be 0, since `valid` was repaired above; a 0 would keep the loop from advancing.
        std::size_t length = valid_sequence_length(rest);
        char32_t code = decode_valid(rest.substr(0, length));
        rest.remove_prefix(length);
        if (code < 0x10000) {
            out.push_back(static_cast<char16_t>(code));
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::filesystem::path path_from_text(std::string_view text) {
    std::string valid = to_valid_utf8(text);
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
}

}  // namespace quenlark::platform

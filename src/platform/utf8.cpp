#include "platform/utf8.h"

#include <cstdint>

namespace quenlark::platform {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is invalid.
std::size_t valid_sequence_length(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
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
            while (!bytes.empty() && (static_cast<std::uint8_t>(bytes[0]) & 0xC0) == 0x80)
                bytes.remove_prefix(1);
            continue;
        }
        out.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return out;
}

std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

}  // namespace quenlark::platform

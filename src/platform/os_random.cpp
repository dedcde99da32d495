/*
 * Each random byte becomes two digits, high half first, so 0x3f gives "3f"; if filling the buffer
 * fails, that error is returned instead of text.
 */
#include "platform/os_random.h"

#include <vector>

namespace quenlark::platform {

Result<std::string> random_hex(std::size_t bytes) {
    std::vector<std::byte> random(bytes);
    if (auto filled = fill_os_random(random); !filled) return fail(filled);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes);
    for (std::byte b : random) {
        auto value = std::to_integer<unsigned>(b);
        text += kDigits[value >> 4];
        text += kDigits[value & 15];
    }
    return text;
}

}  // namespace quenlark::platform

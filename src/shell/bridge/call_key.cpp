#include "shell/bridge/call_key.h"

#include <cstddef>

#include "platform/os_random.h"

namespace quenlark::shell {

Result<CallKey> CallKey::generate() {
    auto text = platform::random_hex(32);
    if (!text) return fail(text);
    return CallKey(std::move(*text));
}

bool CallKey::matches(std::string_view candidate) const {
    return equal_in_constant_time(m_text, candidate);
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    // The length is not secret; the content is compared without an early exit.
    if (a.size() != b.size()) return false;
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace quenlark::shell

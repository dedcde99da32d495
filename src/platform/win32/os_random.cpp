/*
 * Fills the caller's buffer from the system's preferred random generator, stopping at the first
 * failure, when part of the buffer may already be filled.
 */
#include "platform/os_random.h"

#include <windows.h>
// bcrypt.h needs windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace quenlark::platform {

Result<void> fill_os_random(std::span<std::byte> out) {
    while (!out.empty()) {
        // The call takes a 32-bit length, so 3 GiB is fetched in three rounds of 1 GiB.
        auto chunk = static_cast<ULONG>(std::min<std::size_t>(out.size(), 1u << 30));
        NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), chunk,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
            return fail(std::string("cannot read random bytes: status ") + code);
        }
        out = out.subspan(chunk);
    }
    return {};
}

}  // namespace quenlark::platform

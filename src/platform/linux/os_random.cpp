/*
 * Fills a buffer with random bytes from the kernel.
 */
#include "platform/os_random.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/linux/os_error.h"

namespace quenlark::platform {

Result<void> fill_os_random(std::span<std::byte> out) {
    std::size_t done = 0;
    // getrandom() may deliver fewer bytes than asked for, so the rest is requested again. After a
    // failure, out may be partly filled.
    while (done < out.size()) {
        ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail("cannot read random bytes: " + error_text(errno));
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace quenlark::platform

#include "platform/linux/os_error.h"

#include <cerrno>
#include <cstring>

#include "platform/disk_full.h"

namespace quenlark::platform {

std::string error_text(int error_number) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    return strerror_r(error_number, buffer, sizeof buffer);
}

// A quota is a full disk to the user: the same sentence, the same clean-up.
Error os_error(int number) {
    bool full = number == ENOSPC || number == EDQUOT;
    return Error{error_text(number), full ? ErrorKind::DiskFull : ErrorKind::Other};
}

Error errno_error() { return os_error(errno); }

// Both categories carry errno values here.
bool is_disk_full(const std::error_code& error) {
    bool errno_value =
        error.category() == std::generic_category() || error.category() == std::system_category();
    return errno_value && os_error(error.value()).kind == ErrorKind::DiskFull;
}

}  // namespace quenlark::platform

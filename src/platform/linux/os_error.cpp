#include "platform/linux/os_error.h"

#include <cerrno>
#include <cstring>

namespace quenlark::platform {

std::string error_text(int error_number) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    return strerror_r(error_number, buffer, sizeof buffer);
}

Error errno_error() {
    int number = errno;
    return Error{error_text(number), number == ENOSPC ? ErrorKind::DiskFull : ErrorKind::Other};
}

}  // namespace quenlark::platform

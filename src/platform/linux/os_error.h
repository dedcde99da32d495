#pragma once
// The causes of failed system calls, as the C library describes them.

#include <string>

#include "platform/result.h"

namespace quenlark::platform {

std::string error_text(int error_number);

// A failure of that cause; ENOSPC and EDQUOT (a quota spent) are marked as a full disk.
Error os_error(int error_number);

// The same for the calling thread's errno.
Error errno_error();

}  // namespace quenlark::platform

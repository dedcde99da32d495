#pragma once
// The causes of failed system calls, as the C library describes them.

#include <string>

#include "platform/result.h"

namespace quenlark::platform {

std::string error_text(int error_number);

// A failure whose cause is the calling thread's errno; ENOSPC is marked as a full disk.
Error errno_error();

}  // namespace quenlark::platform

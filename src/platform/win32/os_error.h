#pragma once
// The causes of failed Windows calls, as the system describes them.

#include <windows.h>

#include <string>

#include "platform/result.h"

namespace quenlark::platform {

// The system's message for an error code, as UTF-8 without the trailing line break.
std::string error_text(DWORD code);

// A failure whose cause is the calling thread's last error; the two disk-full codes are
// marked as a full disk.
Error last_error();

}  // namespace quenlark::platform

#pragma once
// The causes of failed Windows calls, as the system describes them.

#include <windows.h>

#include <string>

#include "platform/result.h"

namespace quenlark::platform {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers do not name.
inline constexpr DWORD kDiskQuotaExceeded = 1295;

// The system's message for an error code, as UTF-8 without the trailing line break.
std::string error_text(DWORD code);

// A failure of that cause; the two disk-full codes and a spent quota are marked as a full
// disk.
Error os_error(DWORD code);

// The same for the calling thread's last error.
Error last_error();

}  // namespace quenlark::platform

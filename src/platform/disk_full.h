#pragma once
// Whether a standard library failure means the disk is full, a spent quota included: the user
// is told the same and may pick another drive.

#include <system_error>

namespace quenlark::platform {

bool is_disk_full(const std::error_code& error);

}  // namespace quenlark::platform

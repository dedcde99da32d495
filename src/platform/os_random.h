#pragma once
// Random bytes from the operating system's own source, for secrets such as call keys.

#include <cstddef>
#include <span>

#include "platform/result.h"

namespace quenlark::platform {

Result<void> fill_os_random(std::span<std::byte> out);

}  // namespace quenlark::platform

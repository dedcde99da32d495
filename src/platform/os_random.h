#pragma once
// Random bytes from the operating system's own source, for secrets such as call keys.

#include <cstddef>
#include <span>
#include <string>

#include "platform/result.h"

namespace quenlark::platform {

Result<void> fill_os_random(std::span<std::byte> out);

// `bytes` random bytes as lower-case hexadecimal digits (two per byte).
Result<std::string> random_hex(std::size_t bytes);

}  // namespace quenlark::platform

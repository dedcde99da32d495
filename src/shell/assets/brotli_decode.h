#pragma once
// Decompresses one standard Brotli stream whose decompressed size is not known ahead.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace quenlark::shell {

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace quenlark::shell

#pragma once
// CRC-32 as ZIP uses it (APPNOTE 4.4.7), computed incrementally.

#include <cstdint>
#include <span>

namespace quenlark::zip {

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::byte> bytes);

inline std::uint32_t crc32_of(std::span<const std::byte> bytes) { return crc32_update(0, bytes); }

}  // namespace quenlark::zip

/*
 * Assembles numbers from single bytes, the wider loads from two narrower ones, so neither the
 * processor's byte order nor alignment matters. Nothing checks bounds: `at` plus the width must
 * lie within the span.
 */
#pragma once
// ZIP stores every number little-endian (APPNOTE 4.4.1.1).

#include <cstddef>
#include <cstdint>
#include <span>

namespace quenlark::zip {

// The bytes 50 4B load as 0x4B50.
inline std::uint16_t load_u16(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[at]) |
                                      std::to_integer<unsigned>(bytes[at + 1]) << 8);
}

inline std::uint32_t load_u32(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(load_u16(bytes, at)) |
           static_cast<std::uint32_t>(load_u16(bytes, at + 2)) << 16;
}

inline std::uint64_t load_u64(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint64_t>(load_u32(bytes, at)) |
           static_cast<std::uint64_t>(load_u32(bytes, at + 4)) << 32;
}

}  // namespace quenlark::zip

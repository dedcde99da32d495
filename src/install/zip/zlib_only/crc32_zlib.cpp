/*
 * Continues a running CRC-32 with zlib; crc32_z takes a size_t length, so large spans need no
 * splitting.
 */
#include <zlib.h>

#include "install/zip/crc32.h"

namespace quenlark::zip {

std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::byte> bytes) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

}  // namespace quenlark::zip

#include <isa-l/crc.h>

#include "install/zip/crc32.h"

namespace quenlark::zip {

// ISA-L's reflected CRC-32 is the ZIP one (same polynomial, same inversions) and runs on
// the CPU's carry-less multiply where present.
std::uint32_t crc32_update(std::uint32_t crc, std::span<const std::byte> bytes) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace quenlark::zip

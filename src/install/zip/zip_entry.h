#pragma once
// One entry of the central directory, with ZIP64 sizes applied and the name decoded.

#include <cstdint>
#include <string>

namespace quenlark::zip {

struct ZipEntry {
    std::string name;      // decoded to UTF-8
    std::string raw_name;  // the stored bytes, which the local header must repeat
    std::uint16_t version_made_by = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;
    std::uint32_t external_attributes = 0;
    std::uint64_t data_offset = 0;  // known once the local header has been checked

    bool is_directory() const {
        return !name.empty() && (name.back() == '/' || name.back() == '\\');
    }
    // Execute bits (as in 0111) of a regular file made on Unix; 0 for anything else.
    unsigned unix_execute_bits() const;
};

namespace flag {
inline constexpr std::uint16_t kEncrypted = 1u << 0;
inline constexpr std::uint16_t kLzmaEndMarker = 1u << 1;
inline constexpr std::uint16_t kDataDescriptor = 1u << 3;
inline constexpr std::uint16_t kStrongEncryption = 1u << 6;
inline constexpr std::uint16_t kUtf8Name = 1u << 11;
}  // namespace flag

}  // namespace quenlark::zip

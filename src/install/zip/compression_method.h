#pragma once
// The compression methods this reader decodes (APPNOTE 4.4.5), and the decoder for each.

#include <cstdint>
#include <memory>
#include <string>

#include "install/zip/decoder.h"
#include "install/zip/zip_entry.h"
#include "platform/result.h"

namespace quenlark::zip {

namespace method {
inline constexpr std::uint16_t stored = 0;
inline constexpr std::uint16_t deflate = 8;
inline constexpr std::uint16_t deflate64 = 9;
inline constexpr std::uint16_t bzip2 = 12;
inline constexpr std::uint16_t lzma = 14;
inline constexpr std::uint16_t zstd = 93;
inline constexpr std::uint16_t xz = 95;
inline constexpr std::uint16_t aes = 99;
}  // namespace method

// Fails with a cause naming the method when this reader cannot decode it, or naming the
// encryption when the entry is encrypted.
Result<void> check_decodable(const ZipEntry& entry);

// A fresh decoder for a decodable entry.
Result<std::unique_ptr<Decoder>> make_decoder(const ZipEntry& entry);

}  // namespace quenlark::zip

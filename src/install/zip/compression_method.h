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
inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflate = 8;
inline constexpr std::uint16_t kDeflate64 = 9;
inline constexpr std::uint16_t kBzip2 = 12;
inline constexpr std::uint16_t kLzma = 14;
inline constexpr std::uint16_t kZstd = 93;
inline constexpr std::uint16_t kXz = 95;
inline constexpr std::uint16_t kAes = 99;
}  // namespace method

// Fails with a cause naming the method when this reader cannot decode it, or naming the
// encryption when the entry is encrypted.
Result<void> check_decodable(const ZipEntry& entry);

// A fresh decoder for a decodable entry.
Result<std::unique_ptr<Decoder>> make_decoder(const ZipEntry& entry);

}  // namespace quenlark::zip

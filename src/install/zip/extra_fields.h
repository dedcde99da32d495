#pragma once
// The extra fields this reader uses (APPNOTE 4.5): ZIP64 sizes and offsets (0x0001) and the
// Info-ZIP Unicode Path (0x7075).

#include <optional>
#include <span>
#include <string>

#include "install/zip/zip_entry.h"
#include "platform/result.h"

namespace quenlark::zip {

// Replaces the 32-bit sizes and offset that are saturated (0xFFFFFFFF) by their 64-bit
// values; fails when a saturated value has no 64-bit value in the field.
Result<void> apply_zip64_extra(ZipEntry& entry, std::span<const std::byte> extra);

// The Unicode Path field's name, if present and written for this very raw name (its CRC-32
// of the raw name matches).
std::optional<std::string> unicode_path(std::span<const std::byte> extra,
                                        std::string_view raw_name);

}  // namespace quenlark::zip

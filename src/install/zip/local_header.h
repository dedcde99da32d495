#pragma once
// The local file header in front of each entry's data (APPNOTE 4.3.7). Only its signature,
// name and method are trusted to agree with the central directory; sizes and CRC-32 come
// from the central record, since writers using a data descriptor leave them zero here.

#include <cstdint>

#include "install/zip/zip_entry.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::zip {

// Where the entry's compressed data starts; fails with the cause when the local header
// disagrees with the central record or the data runs past the end of the file.
Result<std::uint64_t> entry_data_offset(const platform::InputFile& file, const ZipEntry& entry,
                                        std::uint64_t file_size);

}  // namespace quenlark::zip

#pragma once
// Finding the central directory from the end of the archive: the end-of-central-directory
// record, and the ZIP64 end record through its locator when present (APPNOTE 4.3.14-4.3.16).

#include <cstdint>

#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::zip {

struct CentralDirectoryLocation {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entry_count = 0;
};

// The error is the cause alone: what is wrong with the file as an archive.
Result<CentralDirectoryLocation> locate_central_directory(const platform::InputFile& file,
                                                          std::uint64_t file_size);

}  // namespace quenlark::zip

#pragma once
// Walks the central directory's file headers in order (APPNOTE 4.3.12), one at a time, so
// that memory does not grow with the number of entries.

#include <cstdint>

#include "install/zip/central_directory_location.h"
#include "install/zip/sequential_reader.h"
#include "install/zip/zip_entry.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::zip {

class CentralDirectory {
public:
    CentralDirectory(const platform::InputFile& file, const CentralDirectoryLocation& location);

    std::uint64_t entry_count() const { return m_location.entry_count; }
    // Reads every record once; fails with the cause when one is damaged. Gives the sum of
    // the entries' uncompressed sizes (capped at the largest number, for hostile sizes).
    Result<std::uint64_t> verify();
    // The record at `index`; cheap when indexes are visited in increasing order.
    Result<ZipEntry> entry(std::uint64_t index);

private:
    Result<ZipEntry> next();

    CentralDirectoryLocation m_location;
    SequentialReader m_reader;
    std::uint64_t m_next_index = 0;
};

}  // namespace quenlark::zip

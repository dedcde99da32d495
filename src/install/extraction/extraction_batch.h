#pragma once
// The entries of the archive taken in batches of bounded size, so that memory does not grow
// with the number of entries: each batch is checked in order and then written at once.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "install/extraction/planned_entry.h"
#include "install/zip/zip_archive.h"
#include "platform/result.h"

namespace quenlark::install {

struct ExtractionBatch {
    std::vector<PlannedEntry> entries;  // in central-directory order, unsafe names left out
    // "Zip entry error: ..." of the entry right after the last planned one; the step ends
    // with it once the entries before it are written.
    std::optional<Error> failure;
    std::uint64_t next_index = 0;  // where the next batch begins
    std::uint64_t refused = 0;     // names left out as unsafe, for the log
    std::string first_refused;     // the first of them, as the archive has it
};

// Accesses the entries from `first` on, at most `limit` of them, and forms their output
// paths below `install_dir`. Stops at the first entry that cannot be accessed.
ExtractionBatch plan_batch(zip::ZipArchive& archive, const std::filesystem::path& install_dir,
                           std::uint64_t first, std::size_t limit);

// True when the order of writing could change the outcome: a name with a "." or ".." step,
// two entries name the same file
// (or one names a file where another needs a directory), compared as Windows would,
// ignoring letter case, or a name holds "~" and may be another's short form there.
bool paths_may_collide(const std::vector<PlannedEntry>& entries,
                       const std::filesystem::path& install_dir);

}  // namespace quenlark::install

#pragma once
// Writes a batch of planned entries on several threads at once, largest first, with the
// outcome the same as writing them one by one in order: the earliest failing entry gives
// the message, every entry before it is written, and what was begun after it is undone.

#include <filesystem>
#include <vector>

#include "install/extraction/planned_entry.h"
#include "install/zip/zip_archive.h"
#include "platform/result.h"

namespace quenlark::install {

// `threads` (at least 1) is an upper bound; with 1 the entries are written in their order.
Result<void> write_batch(const zip::ZipArchive& archive, const std::vector<PlannedEntry>& entries,
                         unsigned threads);

}  // namespace quenlark::install

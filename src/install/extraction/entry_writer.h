#pragma once
// Writes one planned entry: its directory, or its parents and its file with the entry's data
// and execute bits.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "install/extraction/planned_entry.h"
#include "install/zip/zip_archive.h"
#include "platform/result.h"

namespace quenlark::install {

// A directory made with the `levels` - 1 directories above it that were missing too.
struct MadeDirectories {
    std::filesystem::path deepest;
    unsigned levels = 0;
};

// What one thread keeps from entry to entry.
struct WriterState {
    std::vector<std::byte> input;
    std::vector<std::byte> output;
    // For entries that are undone after a failure.
    std::vector<MadeDirectories> made;
};

WriterState make_writer_state();

// The error is the whole message ("Mkdir error: ...", "File create error: ...", "Extract
// error: ..."). The copy stops early, leaving the file part-written, once `lowest_failure`
// names an entry before this one: that entry's failure ends the step anyway.
Result<void> write_entry(const zip::ZipArchive& archive, const PlannedEntry& planned,
                         WriterState& state, const std::atomic<std::uint64_t>& lowest_failure);

}  // namespace quenlark::install

/*
 * Writes one planned entry to disk, making its missing directories first and copying a file's data
 * through buffers that are reused from entry to entry. Each writing thread needs a WriterState of
 * its own, while the index of the lowest failed entry is shared and lets later entries stop early.
 * Directories are noted in the state so that they can be undone after a failure.
 */
#include "install/extraction/entry_writer.h"

#include <system_error>

#include "install/extraction/step_error.h"
#include "platform/disk_full.h"
#include "platform/executable_file.h"
#include "platform/file_io.h"

namespace quenlark::install {

namespace fs = std::filesystem;

namespace {

// Also bounds how much is written between two looks at the shared failure index.
constexpr std::size_t kCopyBufferSize = 256 * 1024;

// The note is added before the making, so a chain that is only partly made is on record too.
// Another thread may make some of the directories in between; create_directories accepts those
// already there.
Result<void> make_directories(const fs::path& path, std::vector<MadeDirectories>& made) {
    // Counted before they are made; a path the system cannot even look at (too long, say)
    // gets the error from the making below.
    std::error_code error;
    unsigned missing = 0;
    // Climbs until something exists: for a/b/c with only a present, it counts 2. The root has no
    // relative path and ends the climb.
    for (fs::path at = path; at.has_relative_path(); at = at.parent_path()) {
        if (fs::exists(at, error) || error) break;
        ++missing;
    }
    if (missing > 0) made.push_back({path, missing});
    fs::create_directories(path, error);
    if (platform::is_disk_full(error)) return disk_full_error(error.message());
    if (error) return with_prefix("Mkdir error: ", error.message());
    return {};
}

// Gives false when the copy was given up for an earlier entry's failure.
Result<bool> copy_entry_data(const zip::ZipArchive& archive, const PlannedEntry& planned,
                             platform::OutputFile& out, WriterState& state,
                             const std::atomic<std::uint64_t>& lowest_failure) {
    auto reader = archive.read(planned.entry, state.input);
    if (!reader) return fail(reader);
    for (;;) {
        // Only an earlier entry's failure counts: entry 5 stops for a failure at 3 but goes on for
        // one at 9, since its own error would come first in order. Relaxed order is enough, as the
        // index is merely a signal to stop and a late look costs one more buffer.
        if (lowest_failure.load(std::memory_order_relaxed) < planned.index) return false;
        auto count = reader->read(state.output);
        if (!count) return fail(count);
        if (*count == 0) return true;
        auto written = out.write_all(std::span(state.output).first(*count));
        if (!written) return fail(written);
    }
}

Result<void> write_file(const zip::ZipArchive& archive, const PlannedEntry& planned,
                        WriterState& state, const std::atomic<std::uint64_t>& lowest_failure) {
    auto parent = make_directories(planned.path().parent_path(), state.made);
    if (!parent) return parent;
    auto out = platform::OutputFile::create(planned.path());
    if (!out) return with_prefix("File create error: ", out);
    auto copied = copy_entry_data(archive, planned, *out, state, lowest_failure);
    if (!copied) return with_prefix("Extract error: ", copied);
    // Closed even when the copy was given up, and checked because a write error may show only
    // here.
    auto closed = out->close();
    if (!closed) return with_prefix("Extract error: ", closed);
    // A copy given up counts as success, as the earlier entry's failure is what gets reported; the
    // part-written file gets no execute bits.
    if (!*copied) return {};
    // Programs built on Unix keep the right to run; no other mode comes from the archive.
    if (unsigned bits = planned.entry.unix_execute_bits()) {
        auto marked = platform::keep_archive_execute_bits(planned.path(), bits);
        if (!marked) return with_prefix("Extract error: ", marked.error());
    }
    return {};
}

}  // namespace

WriterState make_writer_state() {
    return WriterState{std::vector<std::byte>(zip::ZipArchive::kInputBufferSize),
                       std::vector<std::byte>(kCopyBufferSize),
                       {}};
}

Result<void> write_entry(const zip::ZipArchive& archive, const PlannedEntry& planned,
                         WriterState& state, const std::atomic<std::uint64_t>& lowest_failure) {
    if (planned.directory) return make_directories(planned.path(), state.made);
    return write_file(archive, planned, state, lowest_failure);
}

}  // namespace quenlark::install

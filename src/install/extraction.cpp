#include "install/extraction.h"

#include <string>
#include <system_error>

#include "app_layout/find_main_executable.h"
#include "install/extraction/extraction_batch.h"
#include "install/extraction/extraction_pool.h"
#include "install/extraction/step_error.h"
#include "install/zip/zip_archive.h"
#include "log/install_log.h"
#include "platform/executable_file.h"
#include "platform/file_io.h"
#include "platform/utf8.h"
#include "platform/worker_threads.h"

namespace quenlark::install {

namespace fs = std::filesystem;

namespace {

// Bounds the memory of a batch's plan (a few hundred bytes per entry), whatever the archive.
constexpr std::size_t kBatchEntries = 2048;

// An archive inside the install folder stays beside its unpacked files until the end, and a
// Retry deletes it before downloading it again: the sentence names the drive's room without
// it and the need with it, so that freeing what the sentence says is enough.
Result<void> check_unpacking_room(const FreeSpaceQuery& free_space, const fs::path& archive_path,
                                  const fs::path& install_dir, std::uint64_t archive_bytes,
                                  std::uint64_t unpacked_bytes) {
    if (archive_path.parent_path() != install_dir)
        return check_room(free_space, install_dir, unpacked_bytes);
    FreeSpaceQuery without_archive = [&](const fs::path& path) {
        auto free = free_space(path);
        if (free) *free += archive_bytes;
        return free;
    };
    return check_room(without_archive, install_dir, archive_bytes + unpacked_bytes);
}

// What the log says of an extraction, however it ended.
struct ExtractionCounts {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
    std::uint64_t refused = 0;
    std::string first_refused;

    void add(const ExtractionBatch& batch) {
        for (const auto& planned : batch.entries) {
            if (planned.directory) {
                ++folders;
            } else {
                ++files;
                bytes += planned.entry.uncompressed_size;
            }
        }
        if (refused == 0 && batch.refused > 0) first_refused = batch.first_refused;
        refused += batch.refused;
    }

    void write_to_log(const Result<void>& outcome) const {
        std::string line = "extraction: " + std::to_string(files) + " files and " +
                           std::to_string(folders) + " folders (" + std::to_string(bytes) +
                           " bytes) planned, " + std::to_string(refused) + " names refused";
        if (refused > 0) line += ", the first \"" + platform::to_valid_utf8(first_refused) + "\"";
        log::event(line + (outcome ? "" : "; stopped: " + outcome.error()));
    }
};

Result<void> extract_entries(const fs::path& archive_path, const fs::path& install_dir,
                             const FreeSpaceQuery& free_space, unsigned threads,
                             ExtractionCounts& counts) {
    auto file = platform::InputFile::open(archive_path);
    if (!file) return with_prefix("Failed to open zip: ", file.error());
    auto archive_bytes = file->size();
    if (!archive_bytes) return with_prefix("Failed to read zip: ", archive_bytes.error());
    auto archive = zip::ZipArchive::open(std::move(*file));
    if (!archive) return with_prefix("Failed to read zip: ", archive.error());
    auto room = check_unpacking_room(free_space, archive_path, install_dir, *archive_bytes,
                                     archive->uncompressed_size());
    if (!room) return room;
    for (std::uint64_t next = 0; next < archive->entry_count();) {
        auto batch = plan_batch(*archive, install_dir, next, kBatchEntries);
        counts.add(batch);
        // Names that may meet on disk are written in order, as the later one must win.
        bool in_order = paths_may_collide(batch.entries, install_dir);
        auto written = write_batch(*archive, batch.entries, in_order ? 1 : threads);
        if (!written) return written;
        if (batch.failure) return *batch.failure;
        next = batch.next_index;
    }
    return {};
}

// The search of the shortcut and launch commands, with this step's own messages.
Result<fs::path> locate_executable(const fs::path& install_dir) {
    auto found = app_layout::search_main_executable(install_dir);
    if (!found) return with_prefix("Read dir error: ", found.error());
    if (!*found)
        return fail(std::string(app_layout::kMainExecutableName) + " not found after extraction");
    return **found;
}

}  // namespace

Result<fs::path> extract_archive(const fs::path& archive, const fs::path& install_dir,
                                 const FreeSpaceQuery& free_space, unsigned threads) {
    if (threads == 0) threads = platform::usable_processors();
    ExtractionCounts counts;
    auto extracted = extract_entries(archive, install_dir, free_space, threads, counts);
    counts.write_to_log(extracted);
    if (!extracted) return fail(extracted);
    std::error_code ignored;
    fs::remove(archive, ignored);
    auto executable = locate_executable(install_dir);
    if (!executable) return executable;
    log::event("program: " + platform::path_text(*executable));
    // The archive format of the deployment may not carry execute rights at all.
    (void)platform::make_executable(*executable);
    return executable;
}

}  // namespace quenlark::install

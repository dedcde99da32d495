#include "install/extraction.h"

#include <string>
#include <system_error>
#include <vector>

#include "app_layout/find_main_executable.h"
#include "install/zip/enclosed_name.h"
#include "install/zip/zip_archive.h"
#include "platform/disk_full.h"
#include "platform/executable_file.h"
#include "platform/file_io.h"

namespace quenlark::install {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBufferSize = 256 * 1024;

Error with_prefix(const char* prefix, const std::string& cause) {
    return fail(std::string(prefix) + cause);
}

// A full disk is told as such whichever step met it: the page then offers another drive.
template <class T>
Error with_prefix(const char* prefix, const Result<T>& cause) {
    if (cause.error_kind() == ErrorKind::DiskFull) return disk_full_error(cause.error());
    return with_prefix(prefix, cause.error());
}

Result<void> make_directories(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (platform::is_disk_full(error)) return disk_full_error(error.message());
    if (error) return with_prefix("Mkdir error: ", error.message());
    return {};
}

Result<void> copy_entry_data(zip::ZipArchive& archive, const zip::ZipEntry& entry,
                             platform::OutputFile& out, std::vector<std::byte>& buffer) {
    auto reader = archive.read(entry);
    if (!reader) return fail(reader);
    for (;;) {
        auto count = reader->read(buffer);
        if (!count) return fail(count);
        if (*count == 0) return {};
        auto written = out.write_all(std::span(buffer).first(*count));
        if (!written) return written;
    }
}

Result<void> write_file_entry(zip::ZipArchive& archive, const zip::ZipEntry& entry,
                              const fs::path& path, std::vector<std::byte>& buffer) {
    auto parent = make_directories(path.parent_path());
    if (!parent) return parent;
    auto out = platform::OutputFile::create(path);
    if (!out) return with_prefix("File create error: ", out);
    auto copied = copy_entry_data(archive, entry, *out, buffer);
    if (!copied) return with_prefix("Extract error: ", copied);
    auto closed = out->close();
    if (!closed) return with_prefix("Extract error: ", closed);
    // Programs built on Unix keep the right to run; no other mode comes from the archive.
    if (unsigned bits = entry.unix_execute_bits()) {
        auto marked = platform::keep_archive_execute_bits(path, bits);
        if (!marked) return with_prefix("Extract error: ", marked.error());
    }
    return {};
}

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

Result<void> extract_entries(const fs::path& archive_path, const fs::path& install_dir,
                             const FreeSpaceQuery& free_space) {
    auto file = platform::InputFile::open(archive_path);
    if (!file) return with_prefix("Failed to open zip: ", file.error());
    auto archive_bytes = file->size();
    if (!archive_bytes) return with_prefix("Failed to read zip: ", archive_bytes.error());
    auto archive = zip::ZipArchive::open(std::move(*file));
    if (!archive) return with_prefix("Failed to read zip: ", archive.error());
    auto room = check_unpacking_room(free_space, archive_path, install_dir, *archive_bytes,
                                     archive->uncompressed_size());
    if (!room) return room;
    std::vector<std::byte> buffer(kCopyBufferSize);
    for (std::uint64_t index = 0; index < archive->entry_count(); ++index) {
        auto entry = archive->entry(index);
        if (!entry) return with_prefix("Zip entry error: ", entry.error());
        auto name = zip::enclosed_name(entry->name);
        if (!name) continue;
        fs::path path = install_dir / *name;
        auto written = entry->is_directory() ? make_directories(path)
                                             : write_file_entry(*archive, *entry, path, buffer);
        if (!written) return written;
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
                                 const FreeSpaceQuery& free_space) {
    auto extracted = extract_entries(archive, install_dir, free_space);
    if (!extracted) return fail(extracted);
    std::error_code ignored;
    fs::remove(archive, ignored);
    auto executable = locate_executable(install_dir);
    if (!executable) return executable;
    // The archive format of the deployment may not carry execute rights at all.
    (void)platform::make_executable(*executable);
    return executable;
}

}  // namespace quenlark::install

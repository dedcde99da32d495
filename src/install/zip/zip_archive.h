#pragma once
// A ZIP archive read from a seekable file (APPNOTE 6.3.10): entries in central-directory
// order, each checked against its local header and read as a verified stream.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "install/zip/central_directory.h"
#include "install/zip/entry_ranges.h"
#include "install/zip/entry_reader.h"
#include "install/zip/zip_entry.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::zip {

class ZipArchive {
public:
    // What a reader's input buffer should hold: large reads, few system calls.
    static constexpr std::size_t kInputBufferSize = 256 * 1024;

    // Reads the end records and checks every central-directory record. The error is the
    // cause: why the file is not a readable archive.
    static Result<ZipArchive> open(platform::InputFile file);

    std::uint64_t entry_count() const { return m_directory->entry_count(); }
    // What the entries take once unpacked, as the central directory states it.
    std::uint64_t uncompressed_size() const { return m_uncompressed_size; }

    // The entry at `index` (0 to count - 1), with its local header checked. Fails with the
    // cause for a damaged header, an unsupported method, an encrypted entry, or data that
    // overlaps an entry accessed before.
    Result<ZipEntry> entry(std::uint64_t index);

    // The entry's decompressed data. One reader at a time: they share one input buffer.
    Result<EntryReader> read(const ZipEntry& entry);
    // The same through a buffer of the caller's, so that several threads may each read an
    // entry at once (`entry` as given by `entry()`).
    Result<EntryReader> read(const ZipEntry& entry, std::span<std::byte> input_buffer) const;

private:
    ZipArchive(std::unique_ptr<platform::InputFile> file, std::uint64_t size,
               std::unique_ptr<CentralDirectory> directory, std::uint64_t uncompressed_size);

    std::unique_ptr<platform::InputFile> m_file;
    std::uint64_t m_size;
    std::unique_ptr<CentralDirectory> m_directory;
    std::uint64_t m_uncompressed_size;
    std::vector<std::byte> m_input_buffer;
    EntryRanges m_ranges;
};

}  // namespace quenlark::zip

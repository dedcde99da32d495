/*
 * Leads from an open file to readable entries. open() locates and verifies the central directory
 * before an archive object exists; entry() completes a record with its data offset, and read()
 * pairs that record with a decoder. Entries have to pass through entry() before read(), since
 * data_offset is filled in there. entry() also updates m_ranges, so threads sharing an archive
 * must not call it at the same time.
 */
#include "install/zip/zip_archive.h"

#include "install/zip/central_directory_location.h"
#include "install/zip/compression_method.h"
#include "install/zip/local_header.h"

namespace quenlark::zip {

ZipArchive::ZipArchive(std::unique_ptr<platform::InputFile> file, std::uint64_t size,
                       std::unique_ptr<CentralDirectory> directory, std::uint64_t uncompressed_size)
    : m_file(std::move(file)),
      m_size(size),
      m_directory(std::move(directory)),
      m_uncompressed_size(uncompressed_size) {}

Result<ZipArchive> ZipArchive::open(platform::InputFile file) {
    // The directory and the readers are given a reference to this file; on the heap it keeps its
    // address when the ZipArchive is moved.
    auto owned = std::make_unique<platform::InputFile>(std::move(file));
    auto size = owned->size();
    if (!size) return fail(size);
    auto location = locate_central_directory(*owned, *size);
    if (!location) return fail(location);
    auto directory = std::make_unique<CentralDirectory>(*owned, *location);
    auto verified = directory->verify();
    if (!verified) return fail(verified);
    return ZipArchive(std::move(owned), *size, std::move(directory), *verified);
}

Result<ZipEntry> ZipArchive::entry(std::uint64_t index) {
    auto entry = m_directory->entry(index);
    if (!entry) return entry;
    auto offset = entry_data_offset(*m_file, *entry, m_size);
    if (!offset) return fail(offset);
    entry->data_offset = *offset;
    // The range covers header and data: a header at 0, data at 50 and 100 compressed bytes give 0
    // to 150. The sum cannot wrap, because entry_data_offset has already shown that the data ends
    // within the file.
    auto separate =
        m_ranges.add(index, entry->local_header_offset, *offset + entry->compressed_size);
    if (!separate) return fail(separate);
    // Comes last, so an entry refused here has already handed its range to m_ranges.
    auto decodable = check_decodable(*entry);
    if (!decodable) return fail(decodable);
    return entry;
}

Result<EntryReader> ZipArchive::read(const ZipEntry& entry) {
    // Only made on first use: an extraction on several threads brings a buffer per thread.
    if (m_input_buffer.empty()) m_input_buffer.resize(kInputBufferSize);
    return read(entry, m_input_buffer);
}

Result<EntryReader> ZipArchive::read(const ZipEntry& entry,
                                     std::span<std::byte> input_buffer) const {
    // The decoder is made anew for each reader, so no decoding state passes from one entry to the
    // next.
    auto decoder = make_decoder(entry);
    if (!decoder) return fail(decoder);
    return EntryReader(*m_file, entry, std::move(*decoder), input_buffer);
}

}  // namespace quenlark::zip

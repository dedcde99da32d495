/*
 * Reads central directory records through one forward reader, with m_next_index holding the index
 * of the record the reader stands before. next() parses one record and moves both on; verify() and
 * entry() are loops around it that rewind the reader and reset the index together. The two must
 * stay in step, or entry() would return the wrong record.
 */
#include "install/zip/central_directory.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "install/zip/byte_order.h"
#include "install/zip/entry_name.h"
#include "install/zip/extra_fields.h"

namespace quenlark::zip {

namespace {

constexpr std::uint32_t kFileHeaderSignature = 0x02014b50;
constexpr std::size_t kFileHeaderSize = 46;
// Room for the largest name or extra field (16-bit lengths).
constexpr std::size_t kReaderCapacity = 128 * 1024;

// Offsets count from the record's signature. The sizes and the header offset are the 32-bit
// fields, before any ZIP64 values are applied.
ZipEntry parse_fixed_part(std::span<const std::byte> header) {
    ZipEntry entry;
    entry.version_made_by = load_u16(header, 4);
    entry.flags = load_u16(header, 8);
    entry.method = load_u16(header, 10);
    entry.crc32 = load_u32(header, 16);
    entry.compressed_size = load_u32(header, 20);
    entry.uncompressed_size = load_u32(header, 24);
    entry.external_attributes = load_u32(header, 38);
    entry.local_header_offset = load_u32(header, 42);
    return entry;
}

}  // namespace

CentralDirectory::CentralDirectory(const platform::InputFile& file,
                                   const CentralDirectoryLocation& location)
    : m_location(location),
      m_reader(file, location.offset, location.offset + location.size, kReaderCapacity) {}

Result<ZipEntry> CentralDirectory::next() {
    auto header = m_reader.take(kFileHeaderSize);
    if (!header) return fail(header);
    if (load_u32(*header, 0) != kFileHeaderSignature) {
        return fail("damaged central directory (bad file header signature)");
    }
    ZipEntry entry = parse_fixed_part(*header);
    std::size_t name_length = load_u16(*header, 28);
    std::size_t extra_length = load_u16(*header, 30);
    std::size_t comment_length = load_u16(*header, 32);

    auto name = m_reader.take(name_length);
    if (!name) return fail(name);
    entry.raw_name.assign(reinterpret_cast<const char*>(name->data()), name->size());
    auto extra = m_reader.take(extra_length);
    if (!extra) return fail(extra);
    // Runs after the fixed part is parsed, because it works on the sizes and offset already in
    // `entry`.
    auto zip64 = apply_zip64_extra(entry, *extra);
    if (!zip64) return fail(zip64);
    entry.name = decode_entry_name(entry.raw_name, entry.flags, *extra);
    // The comment is not kept, but it must be passed over so that the reader stands at the next
    // record's signature.
    auto skipped = m_reader.skip(comment_length);
    if (!skipped) return fail(skipped);
    ++m_next_index;
    return entry;
}

Result<std::uint64_t> CentralDirectory::verify() {
    m_reader.rewind();
    m_next_index = 0;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < m_location.entry_count; ++i) {
        auto entry = next();
        if (!entry) return fail(entry);
        // Adds no more than the room left, so the sum cannot wrap: with total at UINT64_MAX - 5, a
        // size of 10 adds 5.
        total += std::min(entry->uncompressed_size, UINT64_MAX - total);
    }
    return total;
}

Result<ZipEntry> CentralDirectory::entry(std::uint64_t index) {
    if (index >= m_location.entry_count) return fail("no entry with this index");
    // The reader only moves forward. After entry(5) the next index is 6, so asking for 5 again
    // starts over from the first record.
    if (index < m_next_index) {
        m_reader.rewind();
        m_next_index = 0;
    }
    // Records vary in length, so reaching a later one means parsing those in between.
    while (m_next_index < index) {
        auto skipped = next();
        if (!skipped) return fail(skipped);
    }
    return next();
}

}  // namespace quenlark::zip

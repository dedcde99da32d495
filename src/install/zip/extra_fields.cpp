/*
 * Walks an entry's extra data, a run of fields that each have a 2-byte id, a 2-byte size and that
 * many bytes of data. Both public functions look up one field by id but differ when it is
 * unusable: a needed ZIP64 field is an error, while the Unicode one yields nothing, so that the
 * caller can fall back on the raw name.
 */
#include "install/zip/extra_fields.h"

#include "install/zip/byte_order.h"
#include "install/zip/crc32.h"

namespace quenlark::zip {

namespace {

constexpr std::uint16_t kZip64Id = 0x0001;
constexpr std::uint16_t kUnicodePathId = 0x7075;
constexpr std::uint32_t kSaturated = 0xFFFFFFFF;

// The data of the first field with this id; none when absent or when the fields are
// malformed before it.
std::optional<std::span<const std::byte>> find_field(std::span<const std::byte> extra,
                                                     std::uint16_t id) {
    std::size_t at = 0;
    // The size check precedes each advance, so at never passes extra.size() and the subtraction
    // cannot wrap; one to three leftover bytes end the search.
    while (extra.size() - at >= 4) {
        std::uint16_t field_id = load_u16(extra, at);
        std::size_t size = load_u16(extra, at + 2);
        if (extra.size() - at - 4 < size) return std::nullopt;
        if (field_id == id) return extra.subspan(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

// Fields appear in a fixed order, each only when its 32-bit counterpart is saturated.
Result<void> take_u64(std::span<const std::byte> field, std::size_t& at, std::uint64_t& value) {
    if (field.size() - at < 8) return fail("a ZIP64 extra field is missing a size or offset");
    value = load_u64(field, at);
    at += 8;
    return {};
}

}  // namespace

Result<void> apply_zip64_extra(ZipEntry& entry, std::span<const std::byte> extra) {
    bool needed = entry.uncompressed_size == kSaturated || entry.compressed_size == kSaturated ||
                  entry.local_header_offset == kSaturated;
    if (!needed) return {};
    auto field = find_field(extra, kZip64Id);
    if (!field) return fail("an entry lacks its ZIP64 extra field");
    std::size_t at = 0;
    // The order is the field's own: if only the compressed size and the offset are saturated, they
    // come from bytes 0 and 8.
    for (std::uint64_t* value :
         {&entry.uncompressed_size, &entry.compressed_size, &entry.local_header_offset}) {
        if (*value != kSaturated) continue;
        auto taken = take_u64(*field, at, *value);
        if (!taken) return taken;
    }
    return {};
}

std::optional<std::string> unicode_path(std::span<const std::byte> extra,
                                        std::string_view raw_name) {
    auto field = find_field(extra, kUnicodePathId);
    // One version byte and four CRC bytes come before the name.
    if (!field || field->size() < 5 || std::to_integer<int>((*field)[0]) != 1) return std::nullopt;
    if (load_u32(*field, 1) != crc32_of(std::as_bytes(std::span(raw_name)))) return std::nullopt;
    auto name = field->subspan(5);
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

}  // namespace quenlark::zip

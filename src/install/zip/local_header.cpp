/*
 * Compares an entry's local header with its central record and works out where the data behind it
 * begins. A single read fetches the 30 fixed bytes and the expected name; the checks then run from
 * signature to name, method and file bounds.
 */
#include "install/zip/local_header.h"

#include <cstring>
#include <vector>

#include "install/zip/byte_order.h"

namespace quenlark::zip {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;

}  // namespace

Result<std::uint64_t> entry_data_offset(const platform::InputFile& file, const ZipEntry& entry,
                                        std::uint64_t file_size) {
    // Header and name in one read: a name of another length disagrees anyway.
    std::vector<std::byte> bytes(kLocalHeaderSize + entry.raw_name.size());
    auto got = file.read_at(entry.local_header_offset, bytes);
    if (!got) return fail(got);
    // The count is tested first: after a short read the rest of the vector is still zero and says
    // nothing about the file.
    if (*got < kLocalHeaderSize || load_u32(bytes, 0) != kLocalHeaderSignature) {
        return fail("bad local header signature");
    }
    std::size_t name_length = load_u16(bytes, 26);
    // The extra field here may differ in length from the central record's, so its length has to
    // come from this header.
    std::size_t extra_length = load_u16(bytes, 28);
    // The length comparisons come before memcmp and keep it within the bytes that were read.
    if (name_length != entry.raw_name.size() || *got != bytes.size() ||
        std::memcmp(bytes.data() + kLocalHeaderSize, entry.raw_name.data(), name_length) != 0) {
        return fail("the local header's name differs from the central directory's");
    }
    if (load_u16(bytes, 8) != entry.method) {
        return fail("the local header's compression method differs from the central directory's");
    }
    std::uint64_t data_offset =
        entry.local_header_offset + kLocalHeaderSize + name_length + extra_length;
    // Subtracting after the first test avoids a sum that a huge compressed_size could wrap. With
    // the header at 1000, a name of 8 and an extra field of 20, data starts at 1058; a file of
    // 2000 bytes then leaves room for 942.
    if (data_offset > file_size || file_size - data_offset < entry.compressed_size) {
        return fail("the entry's data runs past the end of the file");
    }
    return data_offset;
}

}  // namespace quenlark::zip

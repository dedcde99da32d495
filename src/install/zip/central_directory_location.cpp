/*
 * Finds the central directory by working backwards from the end of the file.
 * locate_central_directory() reads the tail, searches it for the end record, and looks for a ZIP64
 * locator directly in front of that. Whichever record applies is turned into an EndRecord, and
 * checked() tests it before its location is returned. Offsets within the tail and offsets within
 * the file are both in use; tail_offset converts between them.
 */
#include "install/zip/central_directory_location.h"

#include <optional>
#include <vector>

#include "install/zip/byte_order.h"

namespace quenlark::zip {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
// The comment length is a 16-bit field.
constexpr std::size_t kMaxComment = 0xFFFF;

// Common form of the classic and the ZIP64 end record, with fields wide enough for either.
struct EndRecord {
    std::uint32_t disk = 0;
    std::uint32_t directory_disk = 0;
    std::uint64_t entries_on_disk = 0;
    CentralDirectoryLocation location;
};

Result<std::vector<std::byte>> read_exactly(const platform::InputFile& file, std::uint64_t offset,
                                            std::size_t length) {
    std::vector<std::byte> bytes(length);
    auto got = file.read_at(offset, bytes);
    if (!got) return fail(got);
    if (*got != length) return fail("the file ended while reading the archive's end records");
    return bytes;
}

// The record closest to the end whose comment reaches exactly to the end of the file; a
// signature inside a comment cannot satisfy that. Failing that, any record that fits.
std::optional<std::size_t> find_end_record(std::span<const std::byte> tail) {
    // Keeps the subtraction below from wrapping around.
    if (tail.size() < kEndSize) return std::nullopt;
    std::optional<std::size_t> loose;
    // Starts one past the last possible position, since the test decrements before the body runs;
    // this also reaches 0 without wrapping. A 30-byte tail is searched from 8 down to 0.
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (load_u32(tail, at) != kEndSignature) continue;
        std::size_t record_end = at + kEndSize + load_u16(tail, at + 20);
        if (record_end == tail.size()) return at;
        // Keeps the first match, which is the one nearest the end. This is what accepts an archive
        // with extra bytes after it.
        if (record_end < tail.size() && !loose) loose = at;
    }
    return loose;
}

EndRecord parse_end_record(std::span<const std::byte> record) {
    EndRecord end;
    end.disk = load_u16(record, 4);
    end.directory_disk = load_u16(record, 6);
    end.entries_on_disk = load_u16(record, 8);
    end.location.entry_count = load_u16(record, 10);
    end.location.size = load_u32(record, 12);
    end.location.offset = load_u32(record, 16);
    return end;
}

Result<EndRecord> read_zip64_end_record(const platform::InputFile& file,
                                        std::span<const std::byte> locator,
                                        std::uint64_t end_offset) {
    // The locator must place the ZIP64 end record on disk 0, and a disk count of 0 is accepted as
    // well as 1.
    if (load_u32(locator, 4) != 0 || load_u32(locator, 16) > 1) {
        return fail("multi-disk archives are not supported");
    }
    std::uint64_t offset = load_u64(locator, 8);
    // Compares by subtraction, because offset + 56 could overflow for a huge offset. With
    // end_offset 1000, an offset of 944 passes and 945 fails.
    if (offset > end_offset || end_offset - offset < kZip64EndSize) {
        return fail("the ZIP64 end record lies outside the file");
    }
    auto record = read_exactly(file, offset, kZip64EndSize);
    if (!record) return fail(record);
    if (load_u32(*record, 0) != kZip64EndSignature) {
        return fail("the ZIP64 end record has a bad signature");
    }
    EndRecord end;
    end.disk = load_u32(*record, 16);
    end.directory_disk = load_u32(*record, 20);
    end.entries_on_disk = load_u64(*record, 24);
    end.location.entry_count = load_u64(*record, 32);
    end.location.size = load_u64(*record, 40);
    end.location.offset = load_u64(*record, 48);
    return end;
}

// `limit` is the file offset of the classic end record, which the directory must not run past.
Result<CentralDirectoryLocation> checked(const EndRecord& end, std::uint64_t limit) {
    if (end.disk != 0 || end.directory_disk != 0 ||
        end.entries_on_disk != end.location.entry_count) {
        return fail("multi-disk archives are not supported");
    }
    const auto& location = end.location;
    // The first test must come first: it keeps limit - location.offset from wrapping.
    if (location.offset > limit || limit - location.offset < location.size) {
        return fail("the central directory lies outside the file");
    }
    return location;
}

}  // namespace

Result<CentralDirectoryLocation> locate_central_directory(const platform::InputFile& file,
                                                          std::uint64_t file_size) {
    // Enough for a locator, an end record and the longest comment, 20 + 22 + 65535 = 65577 bytes;
    // a shorter file is read whole.
    std::size_t tail_size = static_cast<std::size_t>(
        std::min<std::uint64_t>(file_size, kZip64LocatorSize + kEndSize + kMaxComment));
    std::uint64_t tail_offset = file_size - tail_size;
    auto tail = read_exactly(file, tail_offset, tail_size);
    if (!tail) return fail(tail);

    auto at = find_end_record(*tail);
    if (!at) return fail("not a ZIP archive (no end-of-central-directory record)");
    std::span<const std::byte> bytes(*tail);
    EndRecord end = parse_end_record(bytes.subspan(*at, kEndSize));
    std::uint64_t end_offset = tail_offset + *at;

    // The locator has a fixed place, the 20 bytes before the end record. The size test keeps the
    // index from wrapping when the record is near the start of the tail.
    if (*at >= kZip64LocatorSize &&
        load_u32(bytes, *at - kZip64LocatorSize) == kZip64LocatorSignature) {
        auto zip64 = read_zip64_end_record(
            file, bytes.subspan(*at - kZip64LocatorSize, kZip64LocatorSize), end_offset);
        if (!zip64) return fail(zip64);
        // The ZIP64 record replaces the classic values altogether; they are not compared with each
        // other.
        return checked(*zip64, end_offset);
    }
    return checked(end, end_offset);
}

}  // namespace quenlark::zip

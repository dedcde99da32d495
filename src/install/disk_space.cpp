/*
 * Compares free space with a known need and words the shortage. Errors built here carry the
 * DiskFull kind, so callers can recognise a full disk without reading the text.
 */
#include "install/disk_space.h"

#include <charconv>

#include "platform/volume.h"

namespace quenlark::install {

std::optional<std::uint64_t> free_space_of(const std::filesystem::path& path) {
    auto free = platform::free_bytes(path);
    if (!free) return std::nullopt;
    return *free;
}

std::string not_enough_space_message(std::uint64_t free_bytes, std::uint64_t needed_bytes) {
    constexpr std::uint64_t megabyte = 1024 * 1024;
    // Not printf: the window toolkit adopts the user's locale, which may write "57,3".
    char free_text[64];
    // to_chars writes no terminator, so the string below ends at written.ptr; 1572864 bytes give
    // "1.5".
    auto written =
        std::to_chars(free_text, free_text + sizeof free_text,
                      static_cast<double>(free_bytes) / megabyte, std::chars_format::fixed, 1);
    // Rounds up by the remainder, which cannot overflow as adding to needed_bytes first could:
    // 104857600 bytes give 100, one more gives 101.
    std::uint64_t needed = needed_bytes / megabyte + (needed_bytes % megabyte != 0 ? 1 : 0);
    return kNoSpacePrefix + std::string(free_text, written.ptr) + " MB free, need at least " +
           std::to_string(needed) + " MB";
}

Error disk_full_error(const std::string& cause) {
    return Error{kNoSpacePrefix + cause, ErrorKind::DiskFull};
}

Result<void> check_room(const FreeSpaceQuery& free_space, const std::filesystem::path& path,
                        std::uint64_t needed_bytes) {
    std::optional<std::uint64_t> free = free_space(path);
    // Having exactly the needed amount passes.
    if (!free || *free >= needed_bytes) return {};
    return Error{not_enough_space_message(*free, needed_bytes), ErrorKind::DiskFull};
}

}  // namespace quenlark::install

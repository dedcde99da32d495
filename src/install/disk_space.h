#pragma once
// Room on the install drive: the free-space query, the check of a known need against it, and
// the one message that tells the user the disk is too small or full.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/result.h"

namespace quenlark::install {

inline constexpr std::uint64_t kRequiredFreeBytes = 100ull * 1024 * 1024;
inline constexpr const char* kNoSpacePrefix = "Not enough disk space: ";

// Bytes available to the user on the file system of a path; none when the query fails.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
std::optional<std::uint64_t> free_space_of(const std::filesystem::path& path);

// "Not enough disk space: 57.3 MB free, need at least 100 MB"; the need in whole MB, rounded
// up, so that freeing what it names is always enough.
std::string not_enough_space_message(std::uint64_t free_bytes,
                                     std::uint64_t needed_bytes = kRequiredFreeBytes);

// A write the disk had no room for: the same prefix, then the OS's cause.
Error disk_full_error(const std::string& cause);

// Fails with the message above, marked as a full disk, when `needed_bytes` exceed what the
// query reports for `path`; passes when the query fails.
Result<void> check_room(const FreeSpaceQuery& free_space, const std::filesystem::path& path,
                        std::uint64_t needed_bytes);

}  // namespace quenlark::install

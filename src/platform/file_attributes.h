#pragma once
// A file's attributes in the form that Shell Link files record them.

#include <cstdint>
#include <filesystem>

#include "platform/result.h"

namespace quenlark::platform {

inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;

struct FileAttributes {
    std::uint32_t flags = 0;
    std::uint64_t size = 0;
    // FILETIME values: 100-nanosecond intervals since 1601-01-01 UTC; 0 when unknown.
    std::uint64_t creation_time = 0;
    std::uint64_t access_time = 0;
    std::uint64_t write_time = 0;
};

// The attributes of the object at `path`, links followed; fails with the OS's cause.
Result<FileAttributes> file_attributes(const std::filesystem::path& path);

}  // namespace quenlark::platform

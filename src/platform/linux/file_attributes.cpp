/*
 * Describes a file in Windows terms, with attribute flags and times counted in 100-nanosecond
 * steps from 1601. One statx call supplies all values, and it follows links, so a link is
 * described by its target.
 */
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/os_error.h"

namespace quenlark::platform {
namespace {

constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ULL;

std::uint64_t filetime(const statx_timestamp& time) {
    // An earlier time would come out negative and wrap to a huge unsigned value.
    if (time.tv_sec < -static_cast<std::int64_t>(kSecondsFrom1601To1970)) return 0;
    auto seconds =
        static_cast<std::uint64_t>(time.tv_sec + static_cast<std::int64_t>(kSecondsFrom1601To1970));
    // One second and 500 ns after the start of 1970 gives 11644473601 * 10'000'000 + 5.
    return seconds * 10'000'000ULL + time.tv_nsec / 100;
}

std::uint32_t attribute_flags(const struct statx& info) {
    std::uint32_t flags = S_ISDIR(info.stx_mode) ? kAttributeDirectory : kAttributeArchive;
    // Read-only means that nobody may write: 0444 sets the flag, 0464 does not.
    if ((info.stx_mode & 0222) == 0) flags |= kAttributeReadOnly;
    return flags;
}

}  // namespace

Result<FileAttributes> file_attributes(const std::filesystem::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return errno_error();
    }
    FileAttributes attributes;
    attributes.flags = attribute_flags(info);
    attributes.size = info.stx_size;
    // Not every file system records a birth time.
    if (info.stx_mask & STATX_BTIME) attributes.creation_time = filetime(info.stx_btime);
    attributes.access_time = filetime(info.stx_atime);
    attributes.write_time = filetime(info.stx_mtime);
    return attributes;
}

}  // namespace quenlark::platform

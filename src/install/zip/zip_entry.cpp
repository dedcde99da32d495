#include "install/zip/zip_entry.h"

namespace quenlark::zip {

namespace {
constexpr unsigned kHostUnix = 3;
constexpr unsigned kTypeMask = 0170000;
constexpr unsigned kTypeRegular = 0100000;
}  // namespace

unsigned ZipEntry::unix_execute_bits() const {
    if ((version_made_by >> 8) != kHostUnix) return 0;
    unsigned mode = external_attributes >> 16;
    // Some writers leave the type bits empty; a symbolic link (or any other type) is
    // written as a plain file and never gets execute rights from the archive.
    unsigned type = mode & kTypeMask;
    if (type != 0 && type != kTypeRegular) return 0;
    return mode & 0111;
}

}  // namespace quenlark::zip

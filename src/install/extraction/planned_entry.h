#pragma once
// One entry the extraction will write: its local header already checked and its name
// already accepted.

#include <cstdint>
#include <filesystem>

#include "install/zip/zip_entry.h"

namespace quenlark::install {

struct PlannedEntry {
    std::uint64_t index = 0;  // in central-directory order, which decides between failures
    zip::ZipEntry entry;      // its names dropped: `path` says where it goes
    std::filesystem::path path;
    bool directory = false;
};

}  // namespace quenlark::install

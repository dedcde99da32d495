#pragma once
// One entry the extraction will write: its local header already checked and its name
// already accepted.

#include <cstdint>
#include <filesystem>

#include "install/zip/zip_entry.h"

namespace quenlark::install {

struct PlannedEntry {
    std::uint64_t index = 0;  // in central-directory order, which decides between failures
    zip::ZipEntry entry;      // its names dropped: the path says where it goes
    // Kept as text: a path object also keeps each of its components, several times the
    // memory when a batch holds thousands of entries.
    std::filesystem::path::string_type path_text;
    bool directory = false;

    std::filesystem::path path() const { return path_text; }
};

}  // namespace quenlark::install

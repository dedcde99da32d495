#pragma once
// The extraction step of an installation: unpack the downloaded archive into the install
// directory, delete the archive, and locate the application executable.

#include <filesystem>

#include "install/disk_space.h"
#include "platform/result.h"

namespace quenlark::install {

// Every acceptable entry is written below `install_dir` (names that could reach outside it
// are skipped silently); the archive is deleted after a complete extraction. Gives the path
// of the executable, found directly in `install_dir` or in the first of its immediate
// entries, in listing order, that holds one. The error is the whole message, for example
// "Zip entry error: " and the cause; on failure the archive and the entries already
// written stay. When the unpacked size (plus the archive's own, while it lies in
// `install_dir`) exceeds the free space of `install_dir` (without the archive), or a write
// finds the disk full, the error is marked as a full disk and its message says so.
// The entries are written by as many threads as the process has processors, or by
// `threads` when it is not 0; the outcome is the same as writing them one by one in order.
Result<std::filesystem::path> extract_archive(const std::filesystem::path& archive,
                                              const std::filesystem::path& install_dir,
                                              const FreeSpaceQuery& free_space = free_space_of,
                                              unsigned threads = 0);

}  // namespace quenlark::install

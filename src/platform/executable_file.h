#pragma once
// The right to run a file as a program, on systems that keep one per file. Where the OS has
// no such right (any file in a program's format runs), these succeed without a change.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::platform {

// Makes the file runnable as a program, as far as the user's defaults for new files allow.
Result<void> make_executable(const std::filesystem::path& file);

// Gives an extracted file the execute rights its archive recorded: `recorded` is the
// execute part of the entry's Unix mode (owner, group, other), 0 when it records none.
Result<void> keep_archive_execute_bits(const std::filesystem::path& file, unsigned recorded);

}  // namespace quenlark::platform

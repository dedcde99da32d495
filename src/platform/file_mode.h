#pragma once
// Permission bits of files we write. Archives and programs carry execute rights that the
// OS must be told about; elsewhere files keep what the OS gives a new file.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::platform {

// Adds execute rights to a file: those of `execute_bits` (owner 0100, group 0010,
// other 0001) that the process's file-creation mask allows.
Result<void> add_execute_bits(const std::filesystem::path& file, unsigned execute_bits);

// Makes a file runnable as a program: 0755 less the file-creation mask.
Result<void> make_executable(const std::filesystem::path& file);

}  // namespace quenlark::platform

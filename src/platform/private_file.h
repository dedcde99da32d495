#pragma once
// Writing files inside a private directory without following a link planted at their name.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace quenlark::platform {

// Creates the folder and every missing folder above it, each new one open to its owner only.
Result<void> make_private_folders(const std::filesystem::path& folder);

// Appends `bytes`, creating the file (readable by its owner only) when missing.
Result<void> append_private_file(const std::filesystem::path& path, std::string_view bytes);

// Creates or truncates the file (readable by its owner only) and writes `bytes`.
Result<void> write_private_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quenlark::platform

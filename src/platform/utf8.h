#pragma once
// UTF-8 checks and lossy conversions for text that comes from the file system.

#include <filesystem>
#include <string>
#include <string_view>

namespace quenlark::platform {

bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid sequence by U+FFFD (one per maximal invalid subpart).
std::string to_valid_utf8(std::string_view bytes);

// A path as UTF-8 text, with undecodable parts replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace quenlark::platform

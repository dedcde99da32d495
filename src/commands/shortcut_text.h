#pragma once
// Turning paths and captured program output into text for logs, messages and scripts.

#include <filesystem>
#include <string>
#include <string_view>

namespace quenlark::commands {

// `bytes` as UTF-8 with every invalid sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

// The path as UTF-8 text (see valid_utf8).
std::string path_text(const std::filesystem::path& path);

// The code points of valid UTF-8 text.
std::u32string code_points(std::string_view text);

// `text` without Unicode white space at either end.
std::string trimmed(std::string_view text);

}  // namespace quenlark::commands

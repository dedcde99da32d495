#pragma once
// Code points and trimming of the text that shortcut attempts log.

#include <string>
#include <string_view>

namespace quenlark::commands {

// The code points of valid UTF-8 text.
std::u32string code_points(std::string_view text);

// `text` without Unicode white space at either end.
std::string trimmed(std::string_view text);

}  // namespace quenlark::commands

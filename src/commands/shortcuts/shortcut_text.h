#pragma once
// Trimming of the text that shortcut attempts log.

#include <string>
#include <string_view>

namespace quenlark::commands {

// `text` without Unicode white space at either end.
std::string trimmed(std::string_view text);

}  // namespace quenlark::commands

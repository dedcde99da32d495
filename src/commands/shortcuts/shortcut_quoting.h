#pragma once
// Putting text inside the string literals of the shortcut scripts, and the warnings line.

#include <string>
#include <string_view>
#include <vector>

namespace quenlark::commands {

// The body of a PowerShell single-quoted literal: every character PowerShell takes for a
// single quote (U+0027, U+2018, U+2019, U+201A, U+201B) is doubled.
std::string powershell_quoted(std::string_view text);

// The body of a VBScript double-quoted literal: every double quote is doubled.
std::string vbscript_quoted(std::string_view text);

// `text` as a double-quoted string with backslash escapes for backslash, double quote and
// control characters.
std::string escaped_quoted(std::string_view text);

// "Shortcut warnings: [...]" listing the messages as escaped quoted strings.
std::string warnings_line(const std::vector<std::string>& messages);

}  // namespace quenlark::commands

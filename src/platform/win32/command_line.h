#pragma once
// Windows passes a child one command-line string; the child's C runtime splits it again.
// Quoting follows the rules that CommandLineToArgvW and the C runtimes parse.

#include <string>
#include <string_view>
#include <vector>

namespace quenlark::platform {

// One argument, quoted only when it needs to be, so that the child reads it back unchanged.
std::wstring quoted_argument(std::wstring_view argument);

// The program followed by each argument, separated by single spaces.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args);

}  // namespace quenlark::platform

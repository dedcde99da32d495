#pragma once
// Windows' wide strings are UTF-16; everything inside the program is UTF-8.

#include <string>
#include <string_view>

namespace quenlark::platform {

std::wstring widen(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace quenlark::platform

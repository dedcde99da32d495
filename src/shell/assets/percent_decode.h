#pragma once
// Percent-decoding of a request path into UTF-8 text.

#include <string>
#include <string_view>

namespace quenlark::shell {

// "%XX" with two hex digits becomes that byte; any other "%" stays as it is. Byte
// sequences that are not valid UTF-8 become U+FFFD instead of failing.
std::string percent_decode(std::string_view text);

}  // namespace quenlark::shell

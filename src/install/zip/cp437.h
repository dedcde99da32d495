#pragma once
// Names of entries not flagged as UTF-8 are in IBM code page 437 (APPNOTE appendix D).

#include <string>
#include <string_view>

namespace quenlark::zip {

std::string cp437_to_utf8(std::string_view bytes);

}  // namespace quenlark::zip

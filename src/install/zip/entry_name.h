#pragma once
// The name of an entry as text (APPNOTE 4.4.4 bit 11, appendix D).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quenlark::zip {

// UTF-8 when the entry is flagged so, code page 437 otherwise; a Unicode Path extra field
// written for this raw name takes precedence. Invalid UTF-8 becomes U+FFFD.
std::string decode_entry_name(std::string_view raw_name, std::uint16_t flags,
                              std::span<const std::byte> extra);

}  // namespace quenlark::zip

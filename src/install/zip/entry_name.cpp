/*
 * Picks one of three readings for an entry's raw name bytes, the first that applies.
 */
#include "install/zip/entry_name.h"

#include "install/zip/cp437.h"
#include "install/zip/extra_fields.h"
#include "install/zip/zip_entry.h"
#include "platform/utf8.h"

namespace quenlark::zip {

std::string decode_entry_name(std::string_view raw_name, std::uint16_t flags,
                              std::span<const std::byte> extra) {
    // The CRC match ties this text to raw_name but does not prove it valid UTF-8.
    if (auto unicode = unicode_path(extra, raw_name)) return platform::to_valid_utf8(*unicode);
    if (flags & flag::kUtf8Name) return platform::to_valid_utf8(raw_name);
    return cp437_to_utf8(raw_name);
}

}  // namespace quenlark::zip

#pragma once
// The content type of a served asset: from the content's signature first (except for
// ".svg"), then from the extension of the served path, "text/html" otherwise.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quenlark::shell {

// The type named by a known file-format signature at the start of `content`, or empty.
std::string_view sniff_mime_type(std::span<const std::uint8_t> content);

// The type for the text after the last "." of `path` (the whole path without a dot).
std::string_view mime_type_by_extension(std::string_view path);

std::string mime_type_for(std::string_view served_path, std::span<const std::uint8_t> content);

}  // namespace quenlark::shell

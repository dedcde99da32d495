#pragma once
// The page's files compiled into the executable: a key ("/index.html", "/assets/…") to one
// Brotli stream of the whole file. The table itself is generated at build time.

#include <cstdint>
#include <span>
#include <string_view>

namespace quenlark::shell {

struct Asset {
    std::string_view key;
    std::span<const std::uint8_t> brotli;
};

using AssetTable = std::span<const Asset>;

}  // namespace quenlark::shell

#pragma once
// Answers a request path under the private origin from the asset table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_table.h"

namespace quenlark::shell {

struct AssetResponse {
    int status = 200;
    std::string key;  // the table entry served; empty on failure
    std::string mime_type;
    std::vector<std::uint8_t> body;
};

// The table key a request path resolves to, after its fallbacks; empty when none exists.
std::string resolve_asset_key(AssetTable table, std::string_view request_path);

// The asset decompressed anew; when nothing matches, a plain-text 404 naming the asset.
AssetResponse serve_asset(AssetTable table, std::string_view request_path);

}  // namespace quenlark::shell

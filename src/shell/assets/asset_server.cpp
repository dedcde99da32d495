/*
 * Turns a request path into a table key, then decompresses that entry and works out its MIME type
 * for the response. Failures come back as plain-text responses with an empty key.
 */
#include "shell/assets/asset_server.h"

#include <algorithm>

#include "shell/assets/brotli_decode.h"
#include "shell/assets/mime_type.h"
#include "shell/assets/percent_decode.h"

namespace quenlark::shell {

namespace {

const Asset* find_asset(AssetTable table, std::string_view key) {
    auto found = std::find_if(table.begin(), table.end(),
                              [&](const Asset& asset) { return asset.key == key; });
    return found == table.end() ? nullptr : &*found;
}

// Trailing "/" dropped, percent-decoded, empty meaning "index.html", one leading "/" dropped.
std::string asset_path(std::string_view request_path) {
    // Dropped before decoding, so an encoded slash at the end survives this step.
    if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    if (path.empty()) return "index.html";
    if (path.front() == '/') path.erase(0, 1);
    return path;
}

AssetResponse text_response(int status, std::string text) {
    return {status, "", "text/plain", std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace

std::string resolve_asset_key(AssetTable table, std::string_view request_path) {
    std::string path = asset_path(request_path);
    // The first key present wins: "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and
    // then "/index.html". With "/index.html" in the table, an unknown path therefore gets that
    // page, not a 404.
    for (std::string key : {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                            std::string("/index.html")}) {
        if (find_asset(table, key) != nullptr) return key;
    }
    return {};
}

AssetResponse serve_asset(AssetTable table, std::string_view request_path) {
    std::string key = resolve_asset_key(table, request_path);
    if (key.empty()) return text_response(404, "asset not found: " + asset_path(request_path));
    // The lookup cannot give null here, since the key was just found in the same table.
    auto content = brotli_decompress(find_asset(table, key)->brotli);
    if (!content) return text_response(500, "asset " + key + " cannot be read: " + content.error());
    std::string mime_type = mime_type_for(key, *content);
    return {200, std::move(key), std::move(mime_type), std::move(*content)};
}

}  // namespace quenlark::shell

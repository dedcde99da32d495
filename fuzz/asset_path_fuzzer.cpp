// Request paths through the asset table's resolution and serving. A path can only ever
// reach an entry of the table, gets that entry's exact content, and otherwise a 404 that
// names it; the decoded path is always valid UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "shell/assets/asset_server.h"
#include "shell/assets/brotli_decode.h"
#include "shell/assets/percent_decode.h"

namespace quenlark::generated {
// Sends each input as a request path through decoding, key resolution and serving, and aborts when
// their answers do not fit together. The path must decode to valid UTF-8, which valid_utf8 judges
// on its own, without the decoder's help. check_request then compares resolve_asset_key with
// serve_asset and both with the table, first for the full site and then for the one without its
// index page.
shell::AssetTable fuzz_site();
}

using namespace quenlark;
using namespace quenlark::shell;

namespace {

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        std::size_t length = byte < 0x80         ? 1
                             : (byte >> 5) == 6  ? 2
                             : (byte >> 4) == 14 ? 3
                             : (byte >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Keeps the payload bits of the lead byte. For E2 82 AC the length is 3, the mask 0x7F >>
        // 3 is 0x0F and the start is 2; the two continuation bytes then make it 0x82 and 0x20AC.
        std::uint32_t point = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. It rejects overlong
        // forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The same site with and without its index page, so that both the last fallback and the
// 404 are reachable.
AssetTable site(bool with_index) {
    // Static, so that the filtered list is built once and outlives the tables made from it.
    static const std::vector<Asset> without_index = [] {
        std::vector<Asset> assets;
        for (const Asset& asset : generated::fuzz_site()) {
            if (asset.key != "/index.html") assets.push_back(asset);
        }
        return assets;
    }();
    return with_index ? generated::fuzz_site() : AssetTable(without_index);
}

// Null means that the key is not in the table, which check_request treats as a broken invariant.
const Asset* find(AssetTable table, std::string_view key) {
    for (const Asset& asset : table) {
        if (asset.key == key) return &asset;
    }
    return nullptr;
}

void check_request(AssetTable table, std::string_view request) {
    // An empty key stands for "nothing found" and must go with a 404; any other key must go with a
    // 200 for that same key.
    std::string key = resolve_asset_key(table, request);
    FUZZ_CHECK(key.empty() || find(table, key) != nullptr,
               "resolved to %s, which is not in the table", key.c_str());

    AssetResponse response = serve_asset(table, request);
    if (response.status == 200) {
        const Asset* asset = find(table, response.key);
        FUZZ_CHECK(asset != nullptr && response.key == key, "served %s for key %s",
                   response.key.c_str(), key.c_str());
        // A failed check aborts, so asset is not null here. The body must equal the entry's
        // decompressed content.
        auto content = brotli_decompress(asset->brotli);
        FUZZ_CHECK(content.ok() && *content == response.body, "body of %s differs from the table",
                   key.c_str());
        FUZZ_CHECK(!response.mime_type.empty(), "no type for %s", key.c_str());
    } else {
        FUZZ_CHECK(response.status == 404 && key.empty(), "status %d for key %s", response.status,
                   key.c_str());
        std::string body(response.body.begin(), response.body.end());
        FUZZ_CHECK(body.starts_with("asset not found: ") && response.mime_type == "text/plain",
                   "odd 404: %s", body.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view carries the exact size, so zero bytes inside the input stay part of the path.
    std::string_view request(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(valid_utf8(percent_decode(request)), "decoded path is not UTF-8");
    check_request(site(true), request);
    check_request(site(false), request);
    return 0;
}

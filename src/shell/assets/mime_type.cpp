/*
 * Picks a content type in two stages that share no state. mime_type_for asks the signature sniffer
 * first and, when that gives nothing useful, looks the extension up in a fixed table. The table
 * lookup falls back to "text/html", so a caller gets a non-empty type for every path.
 */
#include "shell/assets/mime_type.h"

#include <algorithm>

namespace quenlark::shell {

namespace {

struct Extension {
    std::string_view extension;
    std::string_view mime_type;
};

constexpr Extension kExtensions[] = {
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
};

bool ends_with(std::string_view text, std::string_view suffix) {
    // The size test must come first: for a text shorter than the suffix the subtraction would wrap
    // around and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string_view mime_type_by_extension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    // "app.min.js" gives "js", and "docs.d/readme" gives "d/readme", which matches no entry. The
    // match is exact, including case.
    std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    auto found = std::find_if(std::begin(kExtensions), std::end(kExtensions),
                              [&](const Extension& e) { return e.extension == extension; });
    return found == std::end(kExtensions) ? "text/html" : found->mime_type;
}

std::string mime_type_for(std::string_view served_path, std::span<const std::uint8_t> content) {
    if (!ends_with(served_path, ".svg")) {
        std::string_view sniffed = sniff_mime_type(content);
        // A text guess says less than the extension does.
        if (!sniffed.empty() && sniffed != "text/plain") return std::string(sniffed);
    }
    return std::string(mime_type_by_extension(served_path));
}

}  // namespace quenlark::shell

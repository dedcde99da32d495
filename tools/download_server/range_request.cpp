#include "download_server/range_request.h"

#include <charconv>
#include <string_view>

namespace quenlark::download_server {
namespace {

bool validator_matches(const std::optional<std::string>& if_range, const std::string& etag,
                       const std::string& last_modified) {
    if (!if_range) return true;
    // An entity tag compares strongly: a weak one never matches.
    if (!etag.empty() && !etag.starts_with("W/") && *if_range == etag) return true;
    return !last_modified.empty() && *if_range == last_modified;
}

}  // namespace

std::optional<std::uint64_t> requested_first_byte(const RecordedRequest& request,
                                                  const std::string& etag,
                                                  const std::string& last_modified,
                                                  bool heeds_if_range) {
    auto range = request.header("range");
    if (!range ||
        (heeds_if_range && !validator_matches(request.header("if-range"), etag, last_modified)))
        return std::nullopt;
    std::string_view text = *range;
    if (!text.starts_with("bytes=") || !text.ends_with("-")) return std::nullopt;
    text = text.substr(6, text.size() - 7);
    std::uint64_t first = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), first);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return first;
}

std::string content_range(std::uint64_t first, std::uint64_t total) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(total - 1) + "/" +
           std::to_string(total);
}

}  // namespace quenlark::download_server

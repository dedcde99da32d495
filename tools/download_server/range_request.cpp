/*
 * Turns a recorded request's Range header into byte positions, after checking If-Range against the
 * answer's entity tag and date. Anything it cannot use comes back as no range, never as an error,
 * so the caller falls back to the whole body. Comparing the range with the body's length is left
 * to the caller.
 */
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

// A whole decimal number, or none.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars() stops at the first character that is no digit, so the end must be reached:
    // "99,200-299" is refused, as is a number too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<RequestedRange> requested_range(const RecordedRequest& request,
                                              const std::string& etag,
                                              const std::string& last_modified,
                                              bool heeds_if_range) {
    auto range = request.header("range");
    if (!range ||
        (heeds_if_range && !validator_matches(request.header("if-range"), etag, last_modified)))
        return std::nullopt;
    std::string_view text = *range;
    auto dash = text.find('-');
    if (!text.starts_with("bytes=") || dash == std::string_view::npos) return std::nullopt;
    // The prefix has 6 characters and no dash, so `dash` is at least 6. "bytes=-500" leaves an
    // empty first number and counts as no range.
    auto first = number(text.substr(6, dash - 6));
    if (!first) return std::nullopt;
    if (dash + 1 == text.size()) return RequestedRange{*first, std::nullopt};
    auto last = number(text.substr(dash + 1));
    if (!last || *last < *first) return std::nullopt;
    return RequestedRange{*first, *last};
}

std::string content_range(std::uint64_t first, std::uint64_t last, std::uint64_t total) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
           std::to_string(total);
}

}  // namespace quenlark::download_server

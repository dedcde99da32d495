/*
 * Builds the headers that pick a broken body up at a byte offset, and judges from the answer's
 * Content-Range whether its bytes may be appended. The validator from an earlier head goes into
 * If-Range, so a server whose file has changed sends the whole body instead of a part of another
 * version. The status is not looked at here, so callers must tell a 206 from a 416 themselves.
 */
#include "install/download/download_resume.h"

#include <charconv>

namespace quenlark::install {
namespace {

// Takes digits alone: a sign, a space, trailing text or a value past 64 bits gives none.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::string resume_validator(const ResponseHead& head) {
    if (head.etag.empty()) return head.last_modified;
    return head.etag.starts_with("W/") ? std::string() : head.etag;
}

std::vector<std::string> resume_headers(std::uint64_t offset, const std::string& validator) {
    return {"Range: bytes=" + std::to_string(offset) + "-", "If-Range: " + validator};
}

std::optional<ContentRange> parse_content_range(std::string_view text) {
    constexpr std::string_view unit = "bytes ";
    if (!text.starts_with(unit)) return std::nullopt;
    text.remove_prefix(unit.size());
    auto dash = text.find('-');
    auto slash = text.find('/');
    // A slash before the dash would make the length of the second number wrap around.
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    auto first = number(text.substr(0, dash));
    auto last = number(text.substr(dash + 1, slash - dash - 1));
    std::string_view total_text = text.substr(slash + 1);
    auto total = total_text == "*" ? std::optional<std::uint64_t>() : number(total_text);
    if (!first || !last || *last < *first || (total_text != "*" && !total)) return std::nullopt;
    // Positions count from 0, so a total of 1000 allows 999 as the last.
    if (total && *last >= *total) return std::nullopt;
    return ContentRange{*first, *last, total};
}

std::optional<std::uint64_t> unsatisfied_range_length(std::string_view text) {
    constexpr std::string_view unit = "bytes */";
    if (!text.starts_with(unit)) return std::nullopt;
    return number(text.substr(unit.size()));
}

bool continues_body(const ResponseHead& head, std::uint64_t offset,
                    std::optional<std::uint64_t> total) {
    // Parsing has put the last position below any total, so adding 1 to it cannot wrap. With
    // offset 300, "bytes 300-999/1000" passes, as 999 + 1 is 1000.
    auto range = parse_content_range(head.content_range);
    // Without a total the answer cannot show that it runs to the end.
    if (!range || range->first != offset || !range->total || range->last + 1 != *range->total)
        return false;
    return !total || range->total == total;
}

}  // namespace quenlark::install

#pragma once
// Resuming a body that broke: which validator a head offers to ask with, and whether a 206
// answer continues the body exactly where it stopped (RFC 9110, sections 13.1.5 and 14.4).

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/download/download_http_client.h"

namespace quenlark::install {

// One pause before each resume of a source: five resumes at most.
inline constexpr std::array<std::chrono::seconds, 5> kResumeWaits = {
    std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
    std::chrono::seconds(8), std::chrono::seconds(16)};

// The strong ETag; the Last-Modified date only when the head has no ETag at all (with a weak
// one the date may not tell versions apart); else empty: a weak ETag cannot go in If-Range.
std::string resume_validator(const ResponseHead& head);

// "Range" and "If-Range" asking for the bytes from `offset` on.
std::vector<std::string> resume_headers(std::uint64_t offset, const std::string& validator);

struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::optional<std::uint64_t> total;  // none for "*"
};

// "bytes 300-999/1000" or "bytes 300-999/*"; none for anything else.
std::optional<ContentRange> parse_content_range(std::string_view text);

// The N of "bytes */N", a 416's statement of the whole length; none for anything else.
std::optional<std::uint64_t> unsatisfied_range_length(std::string_view text);

// True when the 206 head brings the rest of the body from `offset` to its end, of the total
// the first answer named (`total`: none when it named none, and then any total will do).
bool continues_body(const ResponseHead& head, std::uint64_t offset,
                    std::optional<std::uint64_t> total);

}  // namespace quenlark::install

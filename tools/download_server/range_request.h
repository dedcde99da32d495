#pragma once
// How the server reads a ranged request: "Range: bytes=N-" (a resumed download) or
// "bytes=N-M" (a cache filling one slice), honoured only while its If-Range names the answer's
// current validator (RFC 9110, sections 13.1.5 and 14.2).

#include <cstdint>
#include <optional>
#include <string>

#include "download_server/request_log.h"

namespace quenlark::download_server {

struct RequestedRange {
    std::uint64_t first = 0;
    std::optional<std::uint64_t> last;  // none: to the end
};

// The bytes asked for; none when the request asks for the whole body, uses another range
// form, or its If-Range no longer matches (then the whole body is the answer).
// `heeds_if_range` false plays a cache that answers the range whatever If-Range names.
std::optional<RequestedRange> requested_range(const RecordedRequest& request,
                                              const std::string& etag,
                                              const std::string& last_modified,
                                              bool heeds_if_range = true);

// "bytes 300-999/1000"
std::string content_range(std::uint64_t first, std::uint64_t last, std::uint64_t total);

}  // namespace quenlark::download_server

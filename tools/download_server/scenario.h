#pragma once
// What the download server answers: a list of routes, matched in order by host name and path.
// A signature is a route like any other, at "/quenlark-desktop.zip.minisig" (good, of other
// bytes, by another key, truncated, junk, or none at all).
//
// JSON form (every member optional):
//   {"routes": [{"host": "127.0.0.1", "path": "/quenlark-desktop.zip", "status": 200,
//                "redirect": "https://localhost:{port}/other.zip",
//                "file": "/path/archive.zip" | "body_size": 1000 | "body": "text",
//                "framing": "content-length" | "chunked" | "close",
//                "chunks": [300, 300, 400], "chunk_delay_ms": 20,
//                "break_after": 300, "stall_after": 300, "stall_ms": 5000, "break_times": 2,
//                "stall_before_head_ms": 5000,
//                "etags": ["\"v1\"", "\"v2\""], "last_modified": "Tue, 15 Dec 2026 10:00:00 GMT",
//                "ranges": true, "ignores_if_range": true, "range_status": 304,
//                "answers": 1}]}
// With "ranges", a "Range: bytes=N-" request is answered 206 from byte N when its If-Range
// (if any) names the current validator, and 200 whole otherwise; without, Range is ignored.
// "bytes=N-M" (a cache filling one slice) is answered likewise, up to byte M.
// "ignores_if_range" plays a cache that answers every range, whatever its If-Range says;
// "range_status" answers any request with a Range by that status alone (no body);
// "answers" lets the route serve only its first K requests, later ones fall to the next match.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::download_server {

inline constexpr const char* signature_url_path = "/quenlark-desktop.zip.minisig";

enum class Framing {
    ContentLength,  // Content-Length header
    Chunked,        // Transfer-Encoding: chunked
    Close,          // neither: the body ends when the connection closes
};

struct Body {
    enum class Kind { Text, Pattern, File };
    Kind kind = Kind::Text;
    std::string text;        // Text: the body itself; File: the file's path
    std::uint64_t size = 0;  // Pattern: the number of bytes
};

struct Route {
    std::string host;  // without port; empty matches every host
    std::string path = "/quenlark-desktop.zip";
    int status = 200;
    std::string redirect;      // Location header; "{port}" is replaced by the server's port
    std::optional<Body> body;  // none: a short text naming the status
    Framing framing = Framing::ContentLength;
    std::vector<std::size_t> chunks;           // sizes of the writes in order; the last one repeats
    int chunk_delay_ms = 0;                    // pause before every write but the first
    std::optional<std::uint64_t> break_after;  // close the connection after this many bytes
    std::optional<std::uint64_t> stall_after;  // pause after this many bytes
    std::optional<int> stall_ms;               // none: until the server stops
    std::optional<std::size_t> break_times;    // only the first K answers break or stall
    int stall_before_head_ms = 0;
    std::vector<std::string> etags;      // the n-th answer's ETag (the last one repeats); none
    std::string last_modified;           // Last-Modified; empty: none
    bool ranges = false;                 // honours "Range: bytes=N-" (with If-Range)
    bool ignores_if_range = false;       // with `ranges`: answers the range whatever If-Range says
    int range_status = 0;                // not 0: the bare answer to any request with a Range
    std::optional<std::size_t> answers;  // serves only its first K requests
};

struct Scenario {
    std::vector<Route> routes;

    // The first route for the host name (port removed) and path that `available` accepts,
    // or none.
    const Route* match(
        const std::string& host, const std::string& path,
        const std::function<bool(const Route&)>& available = [](const Route&) {
            return true;
        }) const;
};

// "127.0.0.1:4443" -> "127.0.0.1", "[::1]:4443" -> "[::1]".
std::string host_without_port(const std::string& host);

Result<Scenario> parse_scenario(const std::string& json_text);

// A scenario that serves one file at the archive path to every host, and FILE.minisig beside
// it when that exists.
Scenario serve_file_scenario(const std::string& file);

// The bytes of a Pattern body: varied, so that misplaced or repeated chunks show.
std::string pattern_body(std::uint64_t size);
char pattern_byte(std::uint64_t offset);

}  // namespace quenlark::download_server

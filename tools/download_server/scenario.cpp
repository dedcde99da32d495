/*
 * Turns JSON text or a plain file path into a list of routes, and picks the route that answers a
 * request. The parsing helpers throw on bad input and parse_scenario turns that into a failed
 * Result. The pointer that match returns leads into the scenario's own list, so it holds only
 * while that list is left unchanged.
 */
#include "download_server/scenario.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace quenlark::download_server {
namespace {

using nlohmann::json;

Framing parse_framing(const std::string& name) {
    if (name == "chunked") return Framing::Chunked;
    if (name == "close") return Framing::Close;
    if (name == "content-length") return Framing::ContentLength;
    throw std::invalid_argument("unknown framing \"" + name + "\"");
}

std::optional<Body> parse_body(const json& item) {
    // The first member present wins: "file" beats "body_size", which beats "body". The contains()
    // checks are needed because operator[] on a const json must not be given a missing key.
    if (item.contains("file")) return Body{Body::Kind::File, item["file"].get<std::string>(), 0};
    if (item.contains("body_size"))
        return Body{Body::Kind::Pattern, {}, item["body_size"].get<std::uint64_t>()};
    if (item.contains("body")) return Body{Body::Kind::Text, item["body"].get<std::string>(), 0};
    return std::nullopt;
}

template <class T>
std::optional<T> optional_member(const json& item, const char* name) {
    // Absent stays distinct from zero: "break_after": 0 gives an optional holding 0, a missing
    // member gives none.
    if (!item.contains(name)) return std::nullopt;
    return item[name].get<T>();
}

Route parse_route(const json& item) {
    Route route;
    route.host = item.value("host", route.host);
    route.path = item.value("path", route.path);
    // An explicit status wins; otherwise a redirect alone is enough to get 302.
    route.status = item.value("status", item.contains("redirect") ? 302 : 200);
    route.redirect = item.value("redirect", route.redirect);
    route.body = parse_body(item);
    route.framing = parse_framing(item.value("framing", std::string("content-length")));
    route.chunks = item.value("chunks", route.chunks);
    route.chunk_delay_ms = item.value("chunk_delay_ms", 0);
    route.break_after = optional_member<std::uint64_t>(item, "break_after");
    route.stall_after = optional_member<std::uint64_t>(item, "stall_after");
    route.stall_ms = optional_member<int>(item, "stall_ms");
    route.break_times = optional_member<std::size_t>(item, "break_times");
    route.stall_before_head_ms = item.value("stall_before_head_ms", 0);
    route.etags = item.value("etags", route.etags);
    route.last_modified = item.value("last_modified", route.last_modified);
    route.ranges = item.value("ranges", false);
    route.ignores_if_range = item.value("ignores_if_range", false);
    route.range_status = item.value("range_status", 0);
    route.answers = optional_member<std::size_t>(item, "answers");
    return route;
}

}  // namespace

std::string host_without_port(const std::string& host) {
    // An IPv6 literal has colons of its own, so it is cut after the bracket: "[::1]:4443" gives
    // "[::1]". Below, a name without a colon comes back whole, since rfind then returns npos.
    if (host.starts_with("[")) return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.rfind(':'));
}

const Route* Scenario::match(const std::string& host, const std::string& path,
                             const std::function<bool(const Route&)>& available) const {
    std::string name = host_without_port(host);
    for (const Route& route : routes) {
        // `available` is asked last, only about routes whose host and path fit. When it refuses
        // the first of two such routes, the second is returned.
        if ((route.host.empty() || route.host == name) && route.path == path && available(route))
            return &route;
    }
    return nullptr;
}

Result<Scenario> parse_scenario(const std::string& json_text) {
    try {
        Scenario scenario;
        const json document = json::parse(json_text);
        // at() throws when "routes" is missing, so {} is an error, while {"routes": []} parses and
        // matches nothing. One bad route fails the whole scenario.
        for (const json& item : document.at("routes")) scenario.routes.push_back(parse_route(item));
        return scenario;
    } catch (const std::exception& error) {
        return fail(std::string("bad scenario: ") + error.what());
    }
}

Scenario serve_file_scenario(const std::string& file) {
    Route archive;
    archive.body = Body{Body::Kind::File, file, 0};
    Scenario scenario{{archive}};
    // Looked up once, here: a signature file created later gets no route.
    if (std::string signature = file + ".minisig"; std::filesystem::exists(signature)) {
        Route beside;
        beside.path = signature_url_path;
        beside.body = Body{Body::Kind::File, signature, 0};
        scenario.routes.push_back(beside);
    }
    return scenario;
}

char pattern_byte(std::uint64_t offset) {
    // The shifted terms keep the pattern from repeating every 256 bytes: offset 0 gives 0, offset
    // 1 gives 131, offset 256 gives 7 and offset 65536 gives 1.
    return static_cast<char>((offset * 131 + (offset >> 8) * 7 + (offset >> 16)) & 0xff);
}

std::string pattern_body(std::uint64_t size) {
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i) bytes[i] = pattern_byte(i);
    return bytes;
}

}  // namespace quenlark::download_server

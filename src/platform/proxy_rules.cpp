#include "platform/proxy_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quenlark::platform {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lower);
    return result;
}

// The pieces of `text` between any of the separator characters, empty pieces left out.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        std::size_t end = std::min(text.find_first_of(separators), text.size());
        if (end > 0) pieces.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pieces;
}

std::string_view scheme_of(std::string_view uri) {
    std::size_t end = uri.find("://");
    return end == std::string_view::npos ? std::string_view{} : uri.substr(0, end);
}

// '*' matches any run of characters; everything else itself, in any case.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (wildcard_match(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    return !text.empty() && lower(pattern.front()) == lower(text.front()) &&
           wildcard_match(pattern.substr(1), text.substr(1));
}

// A bypass entry's host pattern: without a scheme in front or a port behind.
std::string_view host_pattern(std::string_view entry) {
    if (std::size_t scheme = entry.find("://"); scheme != std::string_view::npos)
        entry.remove_prefix(scheme + 3);
    std::size_t colon = entry.rfind(':');
    bool bracketed = !entry.empty() && entry.front() == '[';
    // A bare IPv6 address has several colons and no port.
    bool port_follows = bracketed ? colon != std::string_view::npos && entry[colon - 1] == ']'
                                  : colon == entry.find(':');
    if (colon != std::string_view::npos && port_follows &&
        entry.find_first_not_of("0123456789", colon + 1) == std::string_view::npos)
        entry = entry.substr(0, colon);
    if (bracketed && entry.size() >= 2 && entry.back() == ']')
        entry = entry.substr(1, entry.size() - 2);
    return entry;
}

}  // namespace

// GLib writes its generic SOCKS entry as "socks://" and speaks version 5 to it, handing the
// proxy the host name; curl does that for "socks5h".
std::vector<std::string> usable_proxies(const std::vector<std::string>& uris) {
    static constexpr std::array<std::string_view, 4> kUsable = {"http", "https", "socks4",
                                                                "socks4a"};
    std::vector<std::string> proxies;
    for (const std::string& uri : uris) {
        std::string scheme = lowered(scheme_of(uri));
        if (scheme == "direct")
            proxies.emplace_back();
        else if (scheme == "socks" || scheme == "socks5" || scheme == "socks5h")
            proxies.push_back("socks5h" + uri.substr(scheme.size()));
        else if (std::find(kUsable.begin(), kUsable.end(), scheme) != kUsable.end())
            proxies.push_back(uri);
    }
    return proxies;
}

// Entries for HTTPS win over those for every protocol, which win over SOCKS (version 4, as
// Windows speaks it); entries for another protocol alone leave HTTPS direct. Within the
// winning kind the list's order is kept: the next one serves when one cannot be reached.
std::vector<std::string> https_proxies_from_list(std::string_view list) {
    std::vector<std::string> https, any, socks;
    for (std::string_view entry : split(list, "; \t\r\n")) {
        std::size_t equals = entry.find('=');
        std::string key = equals == std::string_view::npos ? "" : lowered(entry.substr(0, equals));
        std::string_view server =
            equals == std::string_view::npos ? entry : entry.substr(equals + 1);
        if (server.empty()) continue;
        bool has_scheme = !scheme_of(server).empty();
        if (key.empty() && lowered(server) == "direct")
            any.emplace_back();
        else if (key == "https")
            https.push_back((has_scheme ? "" : "http://") + std::string(server));
        else if (key.empty())
            any.push_back((has_scheme ? "" : "http://") + std::string(server));
        else if (key == "socks")
            socks.push_back((has_scheme ? "" : "socks4://") + std::string(server));
    }
    return !https.empty() ? https : !any.empty() ? any : socks;
}

bool bypassed(std::string_view bypass_list, std::string_view url) {
    std::string host = url_host(url);
    for (std::string_view entry : split(bypass_list, ";, \t\r\n")) {
        if (lowered(entry) == "<local>") {
            if (host.find_first_of(".:") == std::string::npos) return true;
        } else if (wildcard_match(host_pattern(entry), host)) {
            return true;
        }
    }
    return false;
}

std::string url_host(std::string_view url) {
    if (std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, std::min(url.find_first_of("/?#"), url.size()));
    if (std::size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
    if (url.starts_with('[')) return std::string(url.substr(1, url.find(']') - 1));
    return std::string(url.substr(0, std::min(url.find(':'), url.size())));
}

}  // namespace quenlark::platform

#pragma once
// The systems' ways of writing proxy settings, read into the one proxy address a request
// uses. Plain text work, shared so that every rule is tested on every OS.

#include <string>
#include <string_view>
#include <vector>

namespace quenlark::platform {

// From proxy addresses in order of preference, as GLib's resolver gives them ("direct://"
// among them): those curl can use, in the same order, empty text standing for a direct
// connection. SOCKS 5 resolves names at the proxy, as the desktop's own clients do.
std::vector<std::string> usable_proxies(const std::vector<std::string>& uris);

// From a Windows proxy list ("host:port", or "http=host:port;https=host:port;socks=host:port",
// entries separated by ';' or white space): the proxies of an HTTPS request in the list's
// order, as "scheme://host:port" ("DIRECT" as empty text); none when the list names none for
// HTTPS.
std::vector<std::string> https_proxies_from_list(std::string_view list);

// Whether a Windows bypass list (entries separated by ';', ',' or white space, '*' matching
// any run of characters, "<local>" meaning any host name without a dot) names the host of
// `url`. Case does not matter.
bool bypassed(std::string_view bypass_list, std::string_view url);

// The host of an absolute URL, without user, port or the brackets of an IPv6 address.
std::string url_host(std::string_view url);

}  // namespace quenlark::platform

#pragma once
// The proxy of the download's HTTPS requests: the usual environment variables, and when they
// name none, the system's settings.

#include <functional>
#include <string>
#include <vector>

namespace quenlark::install {

struct ProxySettings {
    std::string proxy;     // the environment's; empty: the system's choice for each address
    std::string no_proxy;  // hosts reached directly even with a proxy
    // The system's proxies for an address, to try in order; empty text for a direct
    // connection.
    std::function<std::vector<std::string>(const std::string& url)> system;
    std::string variable;  // the variable that named `proxy`, for the log
};

using EnvironmentLookup = std::function<const char*(const char* name)>;

// HTTPS_PROXY, then ALL_PROXY, then HTTP_PROXY (each lower case first); NO_PROXY likewise.
ProxySettings proxy_from_environment(const EnvironmentLookup& lookup);

// Why a request goes the way it goes, for the log: the proxies of `proxy_for` (credentials
// left out) and where they came from.
std::string proxy_choice_text(const ProxySettings& settings,
                              const std::vector<std::string>& proxies);

// The proxies of one request, to try in order while one cannot be reached: the environment's
// when it names one, else the system's answer for that address; empty text for a direct
// connection. Never empty. NO_PROXY applies to every one.
std::vector<std::string> proxy_for(const ProxySettings& settings, const std::string& url);

}  // namespace quenlark::install

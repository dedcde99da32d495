#pragma once
// The proxy of the download's HTTPS requests, from the usual environment variables.

#include <functional>
#include <string>

namespace quenlark::install {

struct ProxySettings {
    std::string proxy;     // empty: connect directly
    std::string no_proxy;  // hosts reached directly even with a proxy
};

using EnvironmentLookup = std::function<const char*(const char* name)>;

// HTTPS_PROXY, then ALL_PROXY, then HTTP_PROXY (each lower case first); NO_PROXY likewise.
ProxySettings proxy_from_environment(const EnvironmentLookup& lookup);

}  // namespace quenlark::install

#include "install/download/download_proxy.h"

#include <initializer_list>

namespace quenlark::install {

static std::string first_set(const EnvironmentLookup& lookup,
                             std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// Every request is HTTPS, so the HTTPS variables come first; HTTP_PROXY still counts when it
// is the only one set, because plain-HTTP addresses (its usual scope) are never requested.
ProxySettings proxy_from_environment(const EnvironmentLookup& lookup) {
    return ProxySettings{
        first_set(lookup, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy",
                           "HTTP_PROXY"}),
        first_set(lookup, {"no_proxy", "NO_PROXY"}),
    };
}

std::vector<std::string> proxy_for(const ProxySettings& settings, const std::string& url) {
    if (!settings.proxy.empty() || !settings.system) return {settings.proxy};
    std::vector<std::string> proxies = settings.system(url);
    if (proxies.empty()) proxies.emplace_back();
    return proxies;
}

}  // namespace quenlark::install

/*
 * Picks the proxies of a request from the environment or the system, and words that choice for the
 * log. proxy_from_environment leaves the system lookup unset, so a request with no proxy variable
 * goes direct until a caller fills it in. proxy_choice_text reads the origin from the settings, so
 * it needs the list proxy_for gave for the same ones.
 */
#include "install/download/download_proxy.h"

#include <initializer_list>

#include "log/redaction.h"

namespace quenlark::install {

namespace {

struct Setting {
    std::string value;
    std::string name;
};

// A variable set to empty text counts as unset: an empty https_proxy lets HTTPS_PROXY decide. With
// none set, both fields are empty.
Setting first_set(const EnvironmentLookup& lookup, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') return {value, name};
    }
    return {};
}

}  // namespace

// Every request is HTTPS, so the HTTPS variables come first; HTTP_PROXY still counts when it
// is the only one set, because plain-HTTP addresses (its usual scope) are never requested.
ProxySettings proxy_from_environment(const EnvironmentLookup& lookup) {
    Setting proxy = first_set(lookup, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                       "http_proxy", "HTTP_PROXY"});
    return ProxySettings{std::move(proxy.value),
                         first_set(lookup, {"no_proxy", "NO_PROXY"}).value,
                         {},
                         std::move(proxy.name)};
}

std::string proxy_choice_text(const ProxySettings& settings,
                              const std::vector<std::string>& proxies) {
    std::string text;
    for (const std::string& proxy : proxies)
        text += (text.empty() ? "" : ", ") + (proxy.empty() ? "direct" : log::proxy_for_log(proxy));
    if (!settings.proxy.empty())
        text += " (from " + settings.variable + ")";
    else if (settings.system)
        text += " (from the system's proxy settings)";
    else
        text += " (no proxy variable is set)";
    if (!settings.no_proxy.empty()) text += "; NO_PROXY " + settings.no_proxy;
    return text;
}

std::vector<std::string> proxy_for(const ProxySettings& settings, const std::string& url) {
    // With neither a proxy nor a system lookup this gives one empty text, a direct connection.
    if (!settings.proxy.empty() || !settings.system) return {settings.proxy};
    std::vector<std::string> proxies = settings.system(url);
    if (proxies.empty()) proxies.emplace_back();
    return proxies;
}

}  // namespace quenlark::install

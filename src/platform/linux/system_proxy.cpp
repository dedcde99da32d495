#include "platform/system_proxy.h"

#include <gio/gio.h>

#include "platform/proxy_rules.h"

namespace quenlark::platform {

// GLib picks the resolver that fits the desktop (the GNOME settings, libproxy, a portal);
// its answer is a list of addresses to try in order.
std::vector<std::string> system_proxy_for(const std::string& url) {
    GError* error = nullptr;
    gchar** found =
        g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error);
    if (found == nullptr) {
        g_clear_error(&error);
        return {""};
    }
    std::vector<std::string> uris(found, found + g_strv_length(found));
    g_strfreev(found);
    std::vector<std::string> proxies = usable_proxies(uris);
    if (proxies.empty()) proxies.emplace_back();
    return proxies;
}

}  // namespace quenlark::platform

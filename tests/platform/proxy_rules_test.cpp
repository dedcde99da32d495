// How the systems' proxy settings become the proxies of a request, to try in order: GLib's
// list of addresses, Windows' proxy lists and bypass lists.

#include "platform/proxy_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quenlark::platform;

namespace {

// Every address curl speaks, in GLib's order, "" standing for a direct connection; SOCKS 5
// hands the host name to the proxy, as GLib's own clients do.
TEST(ProxyRules, UsableAddressesOfGlibsList) {
    using List = std::vector<std::string>;
    struct Row {
        List uris;
        List proxies;
    } rows[] = {
        {{}, {}},
        {{"direct://"}, {""}},
        {{"http://127.0.0.1:3128"}, {"http://127.0.0.1:3128"}},
        {{"HTTP://proxy.example:80", "direct://"}, {"HTTP://proxy.example:80", ""}},
        {{"direct://", "http://proxy.example:80"}, {"", "http://proxy.example:80"}},
        {{"http://a.example:1", "https://b.example:2"},
         {"http://a.example:1", "https://b.example:2"}},
        {{"socks://s.example:1080"}, {"socks5h://s.example:1080"}},
        {{"socks5://s.example:1080"}, {"socks5h://s.example:1080"}},
        {{"SOCKS5H://s.example:1080"}, {"socks5h://s.example:1080"}},
        {{"socks4a://s.example:1080", "socks4://t.example:1080"},
         {"socks4a://s.example:1080", "socks4://t.example:1080"}},
        {{"ftp://f.example:21", "https://p.example:443"}, {"https://p.example:443"}},
        {{"not a uri", "gopher://g.example"}, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(usable_proxies(row.uris), row.proxies)
            << (row.uris.empty() ? "(none)" : row.uris.front());
    }
}

TEST(ProxyRules, HttpsProxiesOfAWindowsList) {
    using List = std::vector<std::string>;
    struct Row {
        std::string list;
        List proxies;
    } rows[] = {
        {"", {}},
        {"proxy.example:8080", {"http://proxy.example:8080"}},
        {"http://proxy.example:8080", {"http://proxy.example:8080"}},
        {"http=h.example:80;https=s.example:443", {"http://s.example:443"}},
        {"HTTPS=s.example:443 http=h.example:80", {"http://s.example:443"}},
        {"http=h.example:80;ftp=f.example:21", {}},
        {"http=h.example:80; any.example:3128", {"http://any.example:3128"}},
        {"socks=s.example:1080", {"socks4://s.example:1080"}},
        {"socks=s.example:1080;all.example:3128", {"http://all.example:3128"}},
        {"https=;fallback.example:1", {"http://fallback.example:1"}},
        {"first.example:1;second.example:2", {"http://first.example:1", "http://second.example:2"}},
        {"https=a.example:1;http=h.example:80;https=b.example:2",
         {"http://a.example:1", "http://b.example:2"}},
        {"first.example:1; DIRECT", {"http://first.example:1", ""}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(https_proxies_from_list(row.list), row.proxies) << row.list;
}

TEST(ProxyRules, BypassListNamesTheHost) {
    struct Row {
        std::string bypass;
        std::string url;
        bool bypassed;
    } rows[] = {
        {"", "https://localhost:8443/a", false},
        {"<local>", "https://localhost:8443/a", true},
        {"<LOCAL>", "https://intranet/a", true},
        {"<local>", "https://download.example/a", false},
        {"<local>", "https://127.0.0.1/a", false},
        {"*.example", "https://download.EXAMPLE/a", true},
        {"*.example", "https://example/a", false},
        {"other.test; *.example", "https://mirror.example:443/a?_t=1", true},
        {"other.test,localhost", "https://localhost/a", true},
        {"127.0.0.*", "https://127.0.0.1:9/a", true},
        {"10.*", "https://127.0.0.1/a", false},
        {"https://download.example", "https://download.example/a", true},
        {"download.example:443", "https://download.example/a", true},
        {"[::1]:443", "https://[::1]:8443/a", true},
        {"::1", "https://[::1]/a", true},
        {"d*d.example", "https://download.example/a", true},
        {"download.example", "https://user@download.example.evil/a", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(bypassed(row.bypass, row.url), row.bypassed) << row.bypass << " / " << row.url;
}

TEST(ProxyRules, HostOfAnAddress) {
    struct Row {
        std::string url;
        std::string host;
    } rows[] = {
        {"https://download.example/quenlark-desktop.zip?_t=1", "download.example"},
        {"https://localhost:8443/a", "localhost"},
        {"https://user:secret@host.example:1/a", "host.example"},
        {"https://[::1]:8443/a", "::1"},
        {"https://host.example?x=a@b", "host.example"},
    };
    for (const auto& row : rows) EXPECT_EQ(url_host(row.url), row.host) << row.url;
}

}  // namespace

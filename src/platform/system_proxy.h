#pragma once
// The proxy that the user's system settings name for an address: the desktop's settings
// through GLib on Linux, the user's Internet settings through WinHTTP on Windows.

#include <string>
#include <vector>

namespace quenlark::platform {

// The proxies to try in order, as curl takes them ("http://host:port", "socks5h://host:port"),
// empty text standing for a direct connection. Settings that cannot be read or evaluated
// give a direct connection alone.
std::vector<std::string> system_proxy_for(const std::string& url);

}  // namespace quenlark::platform

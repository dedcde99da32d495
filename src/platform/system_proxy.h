#pragma once
// The proxy that the user's system settings name for an address: the desktop's settings
// through GLib on Linux, the user's Internet settings through WinHTTP on Windows.

#include <string>

namespace quenlark::platform {

// A proxy address as curl takes it ("http://host:port", "socks5://host:port"), or empty text
// for a direct connection. Settings that cannot be read or evaluated also give empty text.
std::string system_proxy_for(const std::string& url);

}  // namespace quenlark::platform

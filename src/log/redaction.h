#pragma once
// What the log must never hold: the credentials of a proxy or a URL ("user:password@").

#include <string>
#include <string_view>

namespace quenlark::log {

// `text` with the user-info of every "scheme://user:password@host" in it taken out.
std::string without_user_info(std::string_view text);

// A proxy address as the log may show it: also without the user-info of an address that
// names no scheme ("user:password@host:port", as curl takes it).
std::string proxy_for_log(std::string_view proxy);

}  // namespace quenlark::log

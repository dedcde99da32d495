#include "log/redaction.h"

namespace quenlark::log {

// RFC 3986, section 3.2: the user-info ends at the last "@" of the authority, which ends at
// the first "/", "?" or "#"; white space and quotes end a URL inside a sentence.
std::string without_user_info(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t scheme = text.find("://", pos);
        if (scheme == std::string_view::npos) break;
        std::size_t start = scheme + 3;
        out += text.substr(pos, start - pos);
        std::size_t end = std::min(text.find_first_of("/?#\\ \t\r\n\"'<>", start), text.size());
        std::size_t at = text.substr(start, end - start).rfind('@');
        pos = at == std::string_view::npos ? start : start + at + 1;
    }
    out += text.substr(pos);
    return out;
}

// A proxy's address has no path worth keeping, and a password typed into a variable may hold
// any character: everything up to its last "@" goes.
std::string proxy_for_log(std::string_view proxy) {
    std::size_t at = proxy.rfind('@');
    if (at == std::string_view::npos) return std::string(proxy);
    std::size_t scheme = proxy.find("://");
    std::string kept = scheme != std::string_view::npos && scheme < at
                           ? std::string(proxy.substr(0, scheme + 3))
                           : std::string();
    return kept + std::string(proxy.substr(at + 1));
}

}  // namespace quenlark::log

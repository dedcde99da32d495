/*
 * Tests, builds and splits private-origin URIs by plain text comparison, without URI parsing or
 * case folding.
 */
#include "shell/assets/private_origin.h"

#include "shell/identity.h"

namespace quenlark::shell {

bool is_private_origin_uri(std::string_view uri) {
    // The "/" after the host keeps look-alikes such as "quenlark://app.example/" or
    // "quenlark://app@elsewhere/" out.
    std::string prefix = std::string(kPrivateOrigin) + "/";
    return uri.substr(0, prefix.size()) == prefix || uri == kPrivateOrigin;
}

std::string private_uri(std::string_view page) {
    return std::string(kPrivateOrigin) + "/" + std::string(page);
}

std::optional<std::string> private_request_path(std::string_view uri) {
    if (!is_private_origin_uri(uri)) return {};
    // The check above guarantees that the URI starts with the origin, so substr cannot throw.
    std::string_view path = uri.substr(kPrivateOrigin.size());
    // "/a.html?x=1#top" becomes "/a.html"; without either mark find_first_of gives npos and the
    // path stays whole.
    path = path.substr(0, path.find_first_of("?#"));
    return path.empty() ? std::string("/") : std::string(path);
}

}  // namespace quenlark::shell

#include "shell/private_origin.h"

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

}  // namespace quenlark::shell

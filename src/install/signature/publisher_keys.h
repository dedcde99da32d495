#pragma once
// The publisher keys compiled into the installer (a deployment setting).

#include <optional>
#include <string>
#include <vector>

namespace quenlark::install {

// The base64 lines of the publisher's minisign public keys; none when the installer was built
// to skip the signature check.
std::optional<std::vector<std::string>> compiled_publisher_keys();

}  // namespace quenlark::install

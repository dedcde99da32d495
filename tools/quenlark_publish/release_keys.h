#pragma once
// The publisher keys a release installer was built with: the value of
// QUENLARK_ARCHIVE_PUBLIC_KEYS as given, or read from that build's CMake cache.

#include <filesystem>
#include <string_view>
#include <vector>

#include "install/signature/archive_signature.h"
#include "platform/result.h"

namespace quenlark::publish {

// ";"-separated minisign public key lines; each must parse, and at least one is needed.
Result<std::vector<install::PublicKey>> parse_release_keys(std::string_view value);

// QUENLARK_ARCHIVE_PUBLIC_KEYS from BUILD_DIR/CMakeCache.txt; where it is empty, the
// throw-away key such a (test) build compiled in instead, from BUILD_DIR/archive-signing.
Result<std::vector<install::PublicKey>> release_keys_of_build(
    const std::filesystem::path& build_dir);

}  // namespace quenlark::publish

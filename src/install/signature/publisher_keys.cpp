/*
 * Splits the build's key setting at whitespace, one key per word; an empty setting gives an empty
 * list, not nullopt.
 */
#include "install/signature/publisher_keys.h"

#include <sstream>

namespace quenlark::install {

std::optional<std::vector<std::string>> compiled_publisher_keys() {
    if (QUENLARK_UNSIGNED_ARCHIVES) return std::nullopt;
    std::vector<std::string> keys;
    std::istringstream lines(QUENLARK_ARCHIVE_PUBLIC_KEYS);
    for (std::string key; lines >> key;) keys.push_back(key);
    return keys;
}

}  // namespace quenlark::install

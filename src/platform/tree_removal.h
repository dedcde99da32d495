#pragma once
// Removing a whole tree without ever leaving it through a link.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::platform {

// Removes `path` and, when it is a real directory, everything beneath it. A link (symbolic
// link, junction, mount point, any reparse point) is removed as the link itself and never
// entered. Goes on past what resists and fails naming the first path that resists:
// "Cannot remove <path>: <cause>". A path that does not exist is success.
Result<void> remove_tree(const std::filesystem::path& path);

}  // namespace quenlark::platform

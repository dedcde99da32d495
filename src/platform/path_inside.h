#pragma once
// Whether a path lies beneath a folder, as spelled: no file system is consulted.

#include <filesystem>

namespace quenlark::platform {

inline bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

}  // namespace quenlark::platform

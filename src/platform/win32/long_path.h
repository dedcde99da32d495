#pragma once
// Paths beyond MAX_PATH for the Win32 calls that take a name.

#include <filesystem>
#include <string>

namespace quenlark::platform {

// `path` as the Win32 calls take it: an absolute path that would be too long for them gets
// the \\?\ form (which the system takes as it stands, so it is normalized here first).
std::wstring long_path(const std::filesystem::path& path);

}  // namespace quenlark::platform

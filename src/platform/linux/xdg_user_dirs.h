#pragma once
// Reading one entry of the XDG user directories file (user-dirs.dirs), the format that
// xdg-user-dirs-update writes: KEY="$HOME/rel" or KEY="/absolute", shell-style escapes.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quenlark::platform {

// The directory named by `key` in `file_text`, "$HOME" replaced by `home`. None when the key
// is absent, malformed, neither home-relative nor absolute, or home-relative without a home.
// A later line for the same key wins.
std::optional<std::filesystem::path> user_dir_entry(
    std::string_view file_text, std::string_view key,
    const std::optional<std::filesystem::path>& home);

}  // namespace quenlark::platform

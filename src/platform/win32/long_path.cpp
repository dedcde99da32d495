#include "platform/win32/long_path.h"

#include <windows.h>

namespace quenlark::platform {

// Room left under MAX_PATH for the 8.3 name that a directory's creation must allow.
constexpr std::size_t kShortLimit = MAX_PATH - 12;

std::wstring long_path(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.size() < kShortLimit || !path.is_absolute() || text.starts_with(LR"(\\?\)"))
        return text;
    std::wstring normal = path.lexically_normal().make_preferred().native();
    if (normal.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + normal.substr(2);
    return LR"(\\?\)" + normal;
}

}  // namespace quenlark::platform

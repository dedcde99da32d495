#include "shell/window_profile.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/tree_removal.h"
#include "shell/win32/profile_folder.h"

namespace quenlark::shell {

namespace fs = std::filesystem;

Result<void> remove_window_profile() {
    const fs::path profile = profile_folder();
    if (profile.empty()) return {};
    // The web view's browser and renderer processes end shortly after the window's.
    Result<void> removed = platform::remove_tree(profile);
    for (int attempt = 1; !removed && attempt < 20; ++attempt) {
        ::Sleep(250);
        removed = platform::remove_tree(profile);
    }
    if (!removed) return removed;
    std::error_code ignored;
    fs::remove(profile.parent_path(), ignored);  // only when empty
    return {};
}

}  // namespace quenlark::shell

#include "shell/window_profile.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/utf8.h"
#include "shell/win32/profile_folder.h"

namespace quenlark::shell {

namespace fs = std::filesystem;

Result<void> remove_window_profile() {
    const fs::path profile = profile_folder();
    if (profile.empty()) return {};
    std::error_code error;
    // The web view's browser and renderer processes end shortly after the window's.
    for (int attempt = 0; attempt < 20; ++attempt) {
        error.clear();
        fs::remove_all(profile, error);
        if (!error) break;
        ::Sleep(250);
    }
    if (error)
        return fail("Cannot remove the window's profile " + platform::path_text(profile) + ": " +
                    error.message());
    std::error_code ignored;
    fs::remove(profile.parent_path(), ignored);  // only when empty
    return {};
}

}  // namespace quenlark::shell

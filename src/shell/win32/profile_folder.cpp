/*
 * Joins the application's identifier and a fixed subfolder onto the user's local application data
 * folder.
 */
#include "shell/win32/profile_folder.h"

#include <windows.h>

#include "platform/win32/known_folder.h"
#include "shell/identity.h"

namespace quenlark::shell {

std::filesystem::path profile_folder() {
    auto local = platform::known_folder(FOLDERID_LocalAppData);
    if (!local) return {};
    return *local / kAppIdentifier / "WebView2";
}

}  // namespace quenlark::shell

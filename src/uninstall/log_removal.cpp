#include "uninstall/log_removal.h"

#include <filesystem>
#include <system_error>

#include "app_layout/app_layout.h"
#include "log/install_log.h"
#include "platform/tree_removal.h"
#include "platform/utf8.h"

namespace quenlark::uninstall {

void remove_log_folder() {
    auto folder = log::folder();
    if (!folder) return;
    log::event("the installation is gone; removing the log folder " + platform::path_text(*folder));
    log::close();
    if (!platform::remove_tree(*folder)) return;
    // Only a parent of our own name is ours (Windows' %LOCALAPPDATA%\Quenlark); the state
    // folder above the Linux one belongs to the desktop.
    const auto parent = folder->parent_path();
    if (parent.filename() != app_layout::kInstallDirName) return;
    std::error_code ignored;
    std::filesystem::remove(parent, ignored);  // only when empty
}

}  // namespace quenlark::uninstall

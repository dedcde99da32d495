#pragma once

#include <filesystem>

#include "platform/result.h"
#include "shell/app_context.h"

namespace quenlark {

// The installer's context: its page, its commands, its icon and a fresh call key.
Result<shell::AppContext> build_app_context();

// The uninstaller's context: the same page opened on its uninstall steps for `install_dir`,
// with only the uninstall command and the window's own operations.
Result<shell::AppContext> build_uninstall_context(const std::filesystem::path& install_dir);

}  // namespace quenlark

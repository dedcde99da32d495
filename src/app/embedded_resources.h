#pragma once
// The resources generated at build time and compiled into the installer.

#include "shell/app_context.h"
#include "shell/assets/asset_table.h"

namespace quenlark::generated {

// The page's files, from the page build's output.
shell::AssetTable page_assets();

// The window icon, 48 x 48 RGBA, rendered from assets/icon.svg.
shell::WindowIcon window_icon();

}  // namespace quenlark::generated

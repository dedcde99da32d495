#pragma once
// Everything the shell needs to open the window, built before the event loop starts:
// the embedded page, the command table, the window icon and the per-run call key.

#include <cstdint>
#include <span>
#include <string>

#include "shell/asset_table.h"
#include "shell/call_key.h"
#include "shell/command.h"
#include "shell/permission_table.h"

namespace quenlark::shell {

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;  // width × height × 4 bytes, not premultiplied
};

struct AppContext {
    AssetTable assets;
    CommandTable commands;
    WindowIcon icon;
    CallKey call_key;
    std::string start_page = "index.html";
    PageRole role = PageRole::Installer;
};

}  // namespace quenlark::shell

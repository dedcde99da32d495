#pragma once
// Where a shortcut of each location goes.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace quenlark::commands {

// The folder for location "desktop" or "startmenu" with its fallbacks applied; fails with
// the message the attempt ends with when there is none or the location is unknown.
Result<std::filesystem::path> shortcut_folder(std::string_view location);

}  // namespace quenlark::commands

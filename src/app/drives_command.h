#pragma once

#include <functional>
#include <vector>

#include "commands/drive_listing.h"
#include "shell/bridge/command.h"

namespace quenlark {

using DriveLister = std::function<std::vector<commands::DriveInfo>()>;

// "get_available_drives": no arguments, runs on the main thread, answers with the drive
// array of this machine, or of `list` in tests.
shell::Command drives_command();
shell::Command drives_command(DriveLister list);

}  // namespace quenlark

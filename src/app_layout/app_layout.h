#pragma once
// How an installed application lies on disk: the folder an installation makes at a drive's
// root, and the executable's name inside it. Shared by the installation and the commands.

#include <string>

#include "platform/own_executable.h"

namespace quenlark::app_layout {

inline constexpr const char* kInstallDirName = "Quenlark";
inline constexpr const char* kMainExecutableName = "quenlark-desktop.exe";

// The installer's copy in the install folder that removes the installation again.
inline std::string uninstaller_name() {
    return "quenlark-uninstall" + std::string(platform::program_file_suffix());
}

}  // namespace quenlark::app_layout

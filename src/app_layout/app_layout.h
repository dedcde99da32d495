#pragma once
// How an installed application lies on disk: the folder an installation makes at a drive's
// root, and the executable's name inside it. Shared by the installation and the commands.

namespace quenlark::app_layout {

inline constexpr const char* kInstallDirName = "Quenlark";
inline constexpr const char* kMainExecutableName = "quenlark-desktop.exe";

}  // namespace quenlark::app_layout

#pragma once
// Removes an installation: its running program, its shortcuts, its folder, its record and
// the uninstaller itself. Touches nothing outside the folder and the recorded shortcuts.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::uninstall {

// Removes the installation whose record is in `install_dir`. When a file resists, fails
// naming it and leaves the shortcuts, the record and the uninstaller, so that the user can
// try again from the same place.
Result<void> uninstall_installation(const std::filesystem::path& install_dir);

// The two halves of the above, for a system where the uninstaller cannot remove its own
// running file: everything but the uninstaller, its record and the folder; then those three
// and the app list entry, from a copy, once the uninstaller has ended.
Result<void> empty_installation(const std::filesystem::path& install_dir);
Result<void> finish_uninstall(const std::filesystem::path& install_dir);

// The installation the running uninstaller belongs to: the folder it sits in.
Result<std::filesystem::path> own_installation();

}  // namespace quenlark::uninstall

#pragma once
// Removes an installation: its running program, its shortcuts, its folder, its record and
// the uninstaller itself. Touches nothing outside the folder and the recorded shortcuts.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"
#include "uninstall/own_installation.h"

namespace quenlark::uninstall {

// What a removal left alone on purpose, each as a sentence naming it.
struct Outcome {
    std::vector<std::string> refused;
};

// Removes the installation whose record is in `install_dir`. When a file or shortcut resists,
// fails naming it and leaves the record, the uninstaller and the app list entry, so that the
// user can try again from the same place.
Result<Outcome> uninstall_installation(const std::filesystem::path& install_dir);

// The two halves of the above, for a system where the uninstaller cannot remove its own
// running file: everything but the uninstaller, its record and the folder; then the app list
// entry and those three, from a copy, once the uninstaller has ended.
Result<Outcome> empty_installation(const std::filesystem::path& install_dir);
Result<void> finish_uninstall(const std::filesystem::path& install_dir);

}  // namespace quenlark::uninstall

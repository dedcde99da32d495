#pragma once
// Makes a finished installation removable: the uninstaller's copy in the install folder and
// the record of what the installation made.

#include <filesystem>
#include <string>
#include <vector>

namespace quenlark::uninstall {

// Registers the installation in `install_dir` whose program is `executable`. Gives one
// message per part that could not be written; none of them fails the installation.
std::vector<std::string> register_installation(const std::filesystem::path& install_dir,
                                               const std::filesystem::path& executable);

}  // namespace quenlark::uninstall

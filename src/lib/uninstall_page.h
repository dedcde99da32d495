#pragma once

#include <filesystem>
#include <string>

namespace quenlark {

// The page address that opens the uninstall steps for `install_dir`, in the language its
// "install_config.json" records (English when it records none the page knows).
std::string uninstall_start_page(const std::filesystem::path& install_dir);

}  // namespace quenlark

#pragma once
// "install_config.json": what a previous installation chose, kept across reinstalls.

#include <filesystem>
#include <optional>
#include <string>

namespace quenlark::install {

inline constexpr const char* kConfigFileName = "install_config.json";

// The file's text when it can be read and is valid UTF-8. The uninstall record is kept
// across reinstalls the same way, so shortcuts made earlier stay removable.
std::optional<std::string> read_previous_config(const std::filesystem::path& install_dir,
                                                const char* name = kConfigFileName);

// Best effort: writes `text` back unchanged.
void restore_config(const std::filesystem::path& install_dir, const std::string& text,
                    const char* name = kConfigFileName);

// Compact JSON, "installPath" before "language", UTF-8 without BOM or final line break.
std::string config_text(const std::filesystem::path& install_dir, const std::string& language);

// Best effort: a failure leaves the installation successful.
void write_config(const std::filesystem::path& install_dir, const std::string& language);

}  // namespace quenlark::install

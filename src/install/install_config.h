#pragma once
// "install_config.json": what a previous installation chose, kept across reinstalls.

#include <filesystem>
#include <optional>
#include <string>

namespace quenlark::install {

inline constexpr const char* kConfigFileName = "install_config.json";

// The file's text when it can be read and is valid UTF-8.
std::optional<std::string> read_previous_config(const std::filesystem::path& install_dir);

// Best effort: writes `text` back unchanged.
void restore_config(const std::filesystem::path& install_dir, const std::string& text);

// Compact JSON, "installPath" before "language", UTF-8 without BOM or final line break.
std::string config_text(const std::filesystem::path& install_dir, const std::string& language);

// Best effort: a failure leaves the installation successful.
void write_config(const std::filesystem::path& install_dir, const std::string& language);

}  // namespace quenlark::install

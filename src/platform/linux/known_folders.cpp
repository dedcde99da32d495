/*
 * Works out the desktop, log and application menu folders from the XDG settings, with fixed places
 * below $HOME as the fallback. Environment values pass through absolute_variable(), so an unset or
 * empty one counts as missing, just like a relative one. The folders returned are neither created
 * nor checked for existence here.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/linux/xdg_user_dirs.h"

namespace quenlark::platform {
namespace {

// Relative values are ignored, as the XDG base directory rules ask.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

// $HOME plays the part of the user profile.
std::optional<std::filesystem::path> home() { return absolute_variable("HOME"); }

// With XDG_STATE_HOME unset and HOME set to /home/user, ".local/state" gives
// /home/user/.local/state.
std::optional<std::filesystem::path> base_dir(const char* variable, const char* below_home) {
    if (auto dir = absolute_variable(variable)) return dir;
    if (auto dir = home()) return *dir / below_home;
    return std::nullopt;
}

std::optional<std::filesystem::path> xdg_desktop_dir() {
    auto config = base_dir("XDG_CONFIG_HOME", ".config");
    if (!config) return std::nullopt;
    std::ifstream file(*config / "user-dirs.dirs", std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Entries in this file are usually written as "$HOME/Desktop", so the home folder is passed
    // along. It can be nullopt when only XDG_CONFIG_HOME is set.
    return user_dir_entry(text, "XDG_DESKTOP_DIR", home());
}

}  // namespace

std::optional<std::filesystem::path> desktop_folder() {
    if (auto dir = xdg_desktop_dir()) return dir;
    if (auto dir = home()) return *dir / "Desktop";
    return std::nullopt;
}

std::optional<std::filesystem::path> log_folder() {
    if (auto state = base_dir("XDG_STATE_HOME", ".local/state")) return *state / "quenlark";
    return std::nullopt;
}

std::optional<std::filesystem::path> start_menu_folder() {
    if (auto data = base_dir("XDG_DATA_HOME", ".local/share")) return *data / "applications";
    return std::nullopt;
}

}  // namespace quenlark::platform

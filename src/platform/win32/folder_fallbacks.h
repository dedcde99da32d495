#pragma once
// The order in which the shortcut folders are looked for: the shell's known folder first,
// then the user's environment. Kept apart from the system calls so it can be tested alone.

#include <filesystem>
#include <functional>
#include <optional>

namespace quenlark::platform {

enum class KnownFolder { Desktop, StartMenu, RoamingAppData };
enum class ProfileVariable { UserProfile, AppData };

struct FolderSources {
    std::function<std::optional<std::filesystem::path>(KnownFolder)> known_folder;
    std::function<std::optional<std::filesystem::path>(ProfileVariable)> variable;
};

// Desktop, else %USERPROFILE%\Desktop.
std::optional<std::filesystem::path> desktop_folder_from(const FolderSources& sources);

// Start Menu, else Roaming AppData's "Microsoft\Windows\Start Menu\Programs", else the same
// below %APPDATA%.
std::optional<std::filesystem::path> start_menu_folder_from(const FolderSources& sources);

}  // namespace quenlark::platform

#pragma once
// One of the system's known folders, by its id.

#include <windows.h>
// The shell's headers need windows.h first.
#include <shlobj.h>

#include <filesystem>
#include <optional>

namespace quenlark::platform {

// None when the system does not know the folder for this user.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id);

}  // namespace quenlark::platform

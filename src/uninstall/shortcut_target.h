#pragma once
// Whether a shortcut file still starts a given program.

#include <filesystem>

namespace quenlark::uninstall {

// True when `shortcut` names `executable` as its program: a desktop entry's Exec line, or a
// Shell Link's target path (stored as UTF-16 or in the narrow code page). A file the user
// re-pointed elsewhere, or that is gone, gives false.
bool shortcut_starts(const std::filesystem::path& shortcut,
                     const std::filesystem::path& executable);

}  // namespace quenlark::uninstall

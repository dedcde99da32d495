#pragma once
// Which recorded shortcuts the uninstaller may remove.

#include <filesystem>
#include <optional>
#include <string>

namespace quenlark::uninstall {

// Why `shortcut` is left alone, as a sentence naming it; none when it may be removed: it
// lies directly in one of the folders the installer writes shortcuts to, has the shortcut's
// own file name, and still starts `program`.
std::optional<std::string> shortcut_refusal(const std::filesystem::path& shortcut,
                                            const std::filesystem::path& program);

}  // namespace quenlark::uninstall

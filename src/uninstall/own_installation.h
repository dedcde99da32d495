#pragma once
// Which installation a running uninstaller may remove: only the one it was installed into.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::uninstall {

// The installation `program` belongs to: its folder, when the program is the uninstaller
// (by its own name) and the folder is an install folder (by its name) holding a record that
// names that very folder. Otherwise fails with a sentence saying why.
Result<std::filesystem::path> installation_of(const std::filesystem::path& program);

// The same for the running program: its own file, never the current directory.
Result<std::filesystem::path> own_installation();

}  // namespace quenlark::uninstall

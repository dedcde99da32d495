#pragma once
// The folder the application is installed in, changeable by its user only.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::platform {

// Creates `dir` (and its missing parents), or takes over the directory already there, so that
// no other user can write into it: on Windows a protected access list granting full control to
// the user, the system and the administrators only, on Linux mode 0755 (an existing folder of
// the user loses its group and other write bits; a file system without permissions is left as
// it is). A link at `dir` is refused, not followed. Fails with the OS's cause.
Result<void> prepare_install_folder(const std::filesystem::path& dir);

}  // namespace quenlark::platform

#pragma once
// The private per-user temporary directory: files of ours that must not sit under a fixed
// name in a directory other users can write to.

#include <filesystem>

#include "platform/result.h"

namespace quenlark::platform {

// Where the directory is, computed from the environment; touches nothing.
std::filesystem::path private_temp_dir_path();

// The directory, created when missing and checked to be a real directory of the current
// user that nobody else may enter. Fails, with the reason, when it cannot be made so.
Result<std::filesystem::path> private_temp_dir();

}  // namespace quenlark::platform

#pragma once
// Questions about the volume that holds a path: is it there, how much room is left for this
// user, and what is it called.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.h"

namespace quenlark::platform {

// True when the attributes of the object at the path can be read.
bool path_exists(const std::filesystem::path& path);

// Bytes free on the volume that an unprivileged user may use (blocks reserved for the
// administrator left out); the OS's description of the cause on failure.
Result<std::uint64_t> free_bytes(const std::filesystem::path& path);

// The label of the file system holding the path, as UTF-8 text (undecodable bytes become
// U+FFFD); none when it has no label or the label cannot be found.
std::optional<std::string> volume_label(const std::filesystem::path& path);

}  // namespace quenlark::platform

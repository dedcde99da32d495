#pragma once
// An open file as the OS knows it (a descriptor or a handle), kept as a number that only the
// OS's own implementation reads.

#include <cstdint>

#include "platform/result.h"

namespace quenlark::platform {

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Releases the file. Closing can be the first moment a write error shows, hence the result.
Result<void> close_file(FileHandle handle);

}  // namespace quenlark::platform

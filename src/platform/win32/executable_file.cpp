#include "platform/executable_file.h"

namespace quenlark::platform {

// Windows runs any file in a program's format; there is no per-file right to set.
Result<void> make_executable(const std::filesystem::path&) { return {}; }

Result<void> keep_archive_execute_bits(const std::filesystem::path&, unsigned) { return {}; }

}  // namespace quenlark::platform

#pragma once
// Diagnostics on the standard error stream, which may be closed or a pipe nobody reads.

#include <string_view>

namespace quenlark::platform {

// Writes all of `text` to the standard error stream. A missing or broken stream is ignored,
// and a broken pipe does not end the process.
void write_standard_error(std::string_view text);

}  // namespace quenlark::platform

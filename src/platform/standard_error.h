#pragma once
// Diagnostics on the standard error stream, which may be closed or a pipe nobody reads.
// Standard output gets the same care: a script may close it while the installer runs.

#include <string_view>

namespace quenlark::platform {

// Writes all of `text` to the standard error stream. A missing or broken stream is ignored,
// and a broken pipe does not end the process.
void write_standard_error(std::string_view text);

// The same for the standard output stream (the quiet modes' progress lines).
void write_standard_output(std::string_view text);

}  // namespace quenlark::platform

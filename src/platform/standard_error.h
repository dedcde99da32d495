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

// For a program without a console of its own (the Windows build is a GUI program): from now
// on, a standard stream that leads nowhere writes to the console of the process that started
// this one, when there is one; streams redirected to a file or pipe keep going there. Nothing
// to do where every program inherits its streams (Linux).
void use_parent_console();

}  // namespace quenlark::platform

#pragma once

#include <string>
#include <vector>

namespace quenlark {

// Without arguments: builds the application context, attaches the commands and runs the
// window until it closes. With the quiet options: installs or uninstalls without a window.
// Does not return; the exit status tells how it went.
[[noreturn]] void run(const std::vector<std::string>& args);

}  // namespace quenlark

#pragma once
// The running program's own file and the arguments it was started with, as UTF-8.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quenlark::platform {

// The file this process was started from.
Result<std::filesystem::path> own_executable();

// What a program file's name ends with on this system: ".exe" on Windows, nothing on Linux.
std::string_view program_file_suffix();

// This process's id, as the system's process lists show it.
unsigned long own_process_id();

// Whether the system's own programs answer "/?" with their help (Windows' convention).
bool slash_asks_for_help();

// The arguments after the program name. Windows reads its own UTF-16 command line, since
// `argv` there is in the narrow code page.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace quenlark::platform

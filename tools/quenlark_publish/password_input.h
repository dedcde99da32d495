#pragma once
// A secret key's password: the first line of a file, or of standard input (without echo on a
// terminal). Never a command-line argument, which other users can read from the process list.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.h"

namespace quenlark::publish {

Result<std::string> read_password(const std::optional<std::filesystem::path>& password_file);

}  // namespace quenlark::publish

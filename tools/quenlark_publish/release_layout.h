#pragma once
// `layout`: the archive and its signature copied into a folder under the names the hosts
// serve, with their sizes and sums, both or neither.

#include <filesystem>
#include <string>

#include "platform/result.h"

namespace quenlark::publish {

// Gives the report to print: per file its name, size, BLAKE2b-512 and SHA-256.
Result<std::string> lay_out_release(const std::filesystem::path& archive,
                                    const std::filesystem::path& signature,
                                    const std::filesystem::path& out_dir);

}  // namespace quenlark::publish

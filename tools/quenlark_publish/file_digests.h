#pragma once
// The sums a host's files are published with: BLAKE2b-512 (what `b2sum` prints, and what a
// minisign signature signs) and SHA-256, in one pass over the file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/result.h"

namespace quenlark::publish {

struct FileDigests {
    std::uint64_t size = 0;
    std::array<std::uint8_t, 64> blake2b{};
    std::array<std::uint8_t, 32> sha256{};
};

Result<FileDigests> digest_file(const std::filesystem::path& path);

std::string to_hex(const std::uint8_t* bytes, std::size_t count);

}  // namespace quenlark::publish

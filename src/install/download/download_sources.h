#pragma once
// Which addresses the download asks, in which order.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace quenlark::install {

inline constexpr const char* kArchiveUrlPath = "/quenlark-desktop.zip";

// Whole seconds since 1970-01-01 UTC; 0 for an earlier time.
std::uint64_t cache_busting_number(std::chrono::system_clock::time_point now);

// The two request addresses in the order of trial: the mirror first for "zh" exactly.
std::array<std::string, 2> request_addresses(const std::string& language,
                                             const std::string& primary_host,
                                             const std::string& mirror_host,
                                             std::uint64_t cache_busting);

}  // namespace quenlark::install

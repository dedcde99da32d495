/*
 * Builds the HTTPS addresses of the archive, the same path and query on two hosts, in the order of
 * trial. The number in the query comes from the clock, so that caches on the way see a new address
 * as time moves on.
 */
#include "install/download/download_sources.h"

#include "install/download/download.h"

namespace quenlark::install {

std::string default_primary_host() { return QUENLARK_PRIMARY_HOST; }
std::string default_mirror_host() { return QUENLARK_MIRROR_HOST; }

std::uint64_t cache_busting_number(std::chrono::system_clock::time_point now) {
    // Rounds down: 1.9 s gives 1, and half a second before 1970 gives -1, which then becomes 0.
    auto seconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

static std::string address(const std::string& host, std::uint64_t cache_busting) {
    return "https://" + host + kArchiveUrlPath + "?_t=" + std::to_string(cache_busting);
}

std::array<std::string, 2> request_addresses(const std::string& language,
                                             const std::string& primary_host,
                                             const std::string& mirror_host,
                                             std::uint64_t cache_busting) {
    std::string primary = address(primary_host, cache_busting);
    std::string mirror = address(mirror_host, cache_busting);
    if (language == "zh") return {mirror, primary};
    return {primary, mirror};
}

}  // namespace quenlark::install

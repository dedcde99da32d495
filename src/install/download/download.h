#pragma once
// The archive download: fetches the application archive over HTTPS from the primary host or
// the mirror into the temporary archive, reporting progress as it goes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/disk_space.h"
#include "install/signature/publisher_keys.h"
#include "platform/system_proxy.h"

namespace quenlark::install {

// The compiled-in deployment settings.
std::string default_primary_host();
std::string default_mirror_host();
void sleep_for_seconds(std::chrono::seconds duration);

struct DownloadRequest {
    // "zh" exactly tries the mirror first.
    std::string language;
    std::filesystem::path archive_path;
    // Host names, each may carry ":port".
    std::string primary_host = default_primary_host();
    std::string mirror_host = default_mirror_host();
    // Read once for the cache-busting number of both addresses.
    std::function<std::chrono::system_clock::time_point()> clock = std::chrono::system_clock::now;
    // For each request of a source, from its connection to its last byte, redirects included.
    std::chrono::milliseconds time_limit = std::chrono::seconds(600);
    // The system's proxies for an address, asked when no proxy variable names one.
    std::function<std::vector<std::string>(const std::string& url)> system_proxy =
        platform::system_proxy_for;
    // Free bytes of the archive's folder, checked against the archive's length before its body.
    FreeSpaceQuery free_space = free_space_of;
    // The pause before each resume of a broken body; tests record it instead of sleeping.
    std::function<void(std::chrono::seconds)> wait = sleep_for_seconds;
    // PEM certificates trusted besides the compiled-in roots (tests, local mirrors).
    std::string extra_ca_pem;
    // Minisign public key lines, one of which must have signed the archive; none: unchecked.
    std::optional<std::vector<std::string>> publisher_keys = compiled_publisher_keys();
};

// Complete, or a failure that resolves the install call (soft) or rejects it (hard).
struct DownloadOutcome {
    enum class Outcome { Complete, SoftFailure, HardFailure };
    Outcome outcome = Outcome::Complete;
    std::string message;
};

// Runs on the calling thread until the transfer ends. `progress` receives a percentage after
// every written chunk when the length is known, and 100 at the end of a complete download.
// With publisher keys, a source counts only when its signature is sound, and its archive is
// kept only when it matches that signature. A body that breaks is resumed from the same
// source (Range with If-Range) up to five times, after 1, 2, 4, 8 and 16 seconds.
DownloadOutcome download_archive(const DownloadRequest& request,
                                 const std::function<void(int percent)>& progress);

}  // namespace quenlark::install

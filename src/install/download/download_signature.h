#pragma once
// A source's detached signature: fetched before its archive, from the same host with the same
// query, read up to a small limit, and accepted only when a publisher key vouches for it.

#include <cstddef>
#include <string>
#include <vector>

#include "install/download/download_http_client.h"
#include "install/signature/archive_signature.h"

namespace quenlark::install {

// A minisign signature file is under 10 KiB even with the longest comments it allows.
inline constexpr std::size_t max_signature_bytes = 16 * 1024;

// "https://h/quenlark-desktop.zip?_t=1" -> "https://h/quenlark-desktop.zip.minisig?_t=1".
std::string signature_address(const std::string& archive_address);

// Fails with the reason when the signature is missing, unreadable, too long, malformed, by an
// unknown key, or its trusted comment is forged or names another file.
Result<TrustedSignature> fetch_signature(HttpClient& client, const std::string& archive_address,
                                         const std::vector<PublicKey>& keys);

}  // namespace quenlark::install

#pragma once
// `sign`: a minisign prehashed signature whose trusted comment names the file the hosts serve
// (whatever the archive's local name), checked by the installer's own verification before
// anything is written.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "install/signature/archive_signature.h"
#include "minisign_secret_key.h"
#include "platform/result.h"

namespace quenlark::publish {

// "quenlark-desktop.zip": the name the installer asks every host for.
std::string served_archive_name();

// The text of the .minisig file; `timestamp` (seconds) goes into the trusted comment.
Result<std::string> make_signature(const std::filesystem::path& archive, const SecretKey& key,
                                   std::uint64_t timestamp);

// The installer's check, as it runs after a download: the signature's key among `keys`, its
// trusted comment sound and naming the served file, and the archive's BLAKE2b-512 signed.
// The error is the installer's sentence with the cause.
Result<void> verify_release_signature(const std::filesystem::path& archive,
                                      std::string_view signature_text,
                                      const std::vector<install::PublicKey>& keys);

}  // namespace quenlark::publish

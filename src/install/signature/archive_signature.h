#pragma once
// The publisher's detached archive signature in minisign's prehashed format ("ED"): an Ed25519
// signature over the BLAKE2b-512 of the file, and a global signature over that signature and a
// trusted comment. Only verification lives here; the minisign tool makes keys and signatures.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/signature/archive_hash.h"
#include "platform/result.h"

namespace quenlark::install {

using KeyId = std::array<std::uint8_t, 8>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

struct PublicKey {
    KeyId id{};
    std::array<std::uint8_t, 32> key{};
};

struct ArchiveSignature {
    KeyId key_id{};
    Ed25519Signature signature{};  // over the archive's BLAKE2b-512
    std::string trusted_comment;
    Ed25519Signature global_signature{};  // over `signature` followed by the trusted comment
};

// The key id as minisign prints it: the 8 bytes read as a little-endian number, in upper-case
// hexadecimal without leading zeros.
std::string key_id_text(const KeyId& id);

// The base64 line of a minisign .pub file.
Result<PublicKey> parse_public_key(std::string_view base64_line);

// The text of a .minisig file. Legacy signatures ("Ed", not prehashed) are refused.
Result<ArchiveSignature> parse_signature(std::string_view text);

// A signature vouched for by a publisher key: only the archive's hash remains to be checked.
class TrustedSignature {
public:
    TrustedSignature(PublicKey key, Ed25519Signature signature)
        : m_key(key), m_signature(signature) {}
    bool matches(const ArchiveDigest& digest) const;
    const KeyId& key_id() const { return m_key.id; }

private:
    PublicKey m_key;
    Ed25519Signature m_signature;
};

// The key named by the signature's key id must be among `keys`, its global signature must hold,
// and the trusted comment must name `file_name` (minisign writes "file:NAME" as one of its
// tab-separated fields), so that a signature of another file by the same key does not pass.
Result<TrustedSignature> trust_signature(const ArchiveSignature& signature,
                                         const std::vector<PublicKey>& keys,
                                         std::string_view file_name);

}  // namespace quenlark::install

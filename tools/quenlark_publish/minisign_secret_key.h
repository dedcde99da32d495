#pragma once
// A minisign secret key file: "untrusted comment: ..." and one base64 line holding the
// algorithm ("Ed"), the key derivation ("Sc" for scrypt, or none for a key made with -W), the
// checksum algorithm ("B2"), the scrypt salt and limits, then the key id, the Ed25519 secret
// key and a BLAKE2b-256 checksum of them, XOR-ed with the scrypt stream of the password.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "install/signature/archive_signature.h"
#include "platform/result.h"

namespace quenlark::publish {

struct SecretKey {
    install::KeyId id{};
    std::array<std::uint8_t, 64> key{};  // libsodium's form: the seed, then the public key

    SecretKey() = default;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    SecretKey(SecretKey&& other) noexcept;
    ~SecretKey();

    // The public key line (base64) that goes into QUENLARK_ARCHIVE_PUBLIC_KEYS.
    std::string public_key_line() const;
};

// Asked only when the key is encrypted.
using PasswordSource = std::function<Result<std::string>()>;

// Fails with a sentence: not a key file, an unknown format, or a wrong password.
Result<SecretKey> read_secret_key(std::string_view file_text, const PasswordSource& password);

}  // namespace quenlark::publish

#include "minisign_secret_key.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "install/signature/sodium_init.h"

namespace quenlark::publish {
namespace {

constexpr std::size_t kSaltBytes = crypto_pwhash_scryptsalsa208sha256_SALTBYTES;
// sig_alg, kdf_alg, chk_alg, salt, opslimit, memlimit, then the encrypted part.
constexpr std::size_t kEncryptedOffset = 2 + 2 + 2 + kSaltBytes + 8 + 8;
constexpr std::size_t kEncryptedBytes = 8 + 64 + 32;  // key id, secret key, checksum

std::uint64_t load_le64(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

std::string_view second_line(std::string_view text) {
    auto first_end = text.find('\n');
    if (first_end == std::string_view::npos) return {};
    text.remove_prefix(first_end + 1);
    auto end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

Result<std::vector<std::uint8_t>> decode_key_line(std::string_view text) {
    if (!text.starts_with("untrusted comment: "))
        return fail("This is not a minisign secret key file.");
    std::string_view line = second_line(text);
    std::vector<std::uint8_t> bytes(kEncryptedOffset + kEncryptedBytes + 1);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != line.data() + line.size() || length != kEncryptedOffset + kEncryptedBytes)
        return fail("This is not a minisign secret key file.");
    bytes.resize(length);
    if (std::memcmp(bytes.data(), "Ed", 2) != 0 || std::memcmp(bytes.data() + 4, "B2", 2) != 0)
        return fail("This minisign secret key is of a kind this tool does not know.");
    return bytes;
}

Result<void> decrypt(std::vector<std::uint8_t>& bytes, const PasswordSource& password_source) {
    auto password = password_source();
    if (!password) return fail(password);
    std::vector<std::uint8_t> stream(kEncryptedBytes);
    const std::uint8_t* salt = bytes.data() + 6;
    int derived = crypto_pwhash_scryptsalsa208sha256(
        stream.data(), stream.size(), password->data(), password->size(), salt,
        load_le64(salt + kSaltBytes), static_cast<std::size_t>(load_le64(salt + kSaltBytes + 8)));
    sodium_memzero(password->data(), password->size());
    if (derived != 0) return fail("The key's password could not be applied (out of memory).");
    for (std::size_t i = 0; i < kEncryptedBytes; ++i) bytes[kEncryptedOffset + i] ^= stream[i];
    sodium_memzero(stream.data(), stream.size());
    return {};
}

// minisign leaves the checksum of a key without a password at zero.
bool checksum_holds(const std::vector<std::uint8_t>& bytes, bool encrypted) {
    const std::uint8_t* part = bytes.data() + kEncryptedOffset;
    if (!encrypted && sodium_is_zero(part + 8 + 64, 32)) return true;
    std::array<std::uint8_t, 32> sum{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sum.size());
    crypto_generichash_update(&state, bytes.data(), 2);
    crypto_generichash_update(&state, part, 8 + 64);
    crypto_generichash_final(&state, sum.data(), sum.size());
    return sodium_memcmp(sum.data(), part + 8 + 64, sum.size()) == 0;
}

// The public half stored beside the seed must be the seed's: a damaged key would otherwise
// sign under a key id whose public key cannot verify it.
bool halves_agree(const std::uint8_t* secret_key) {
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> derived{};
    crypto_sign_seed_keypair(public_key.data(), derived.data(), secret_key);
    sodium_memzero(derived.data(), derived.size());
    return sodium_memcmp(public_key.data(), secret_key + 32, public_key.size()) == 0;
}

}  // namespace

SecretKey::SecretKey(SecretKey&& other) noexcept : id(other.id), key(other.key) {
    sodium_memzero(other.key.data(), other.key.size());
}

SecretKey::~SecretKey() { sodium_memzero(key.data(), key.size()); }

std::string SecretKey::public_key_line() const {
    std::array<std::uint8_t, 2 + 8 + 32> bytes{'E', 'd'};
    std::copy(id.begin(), id.end(), bytes.begin() + 2);
    std::copy(key.begin() + 32, key.end(), bytes.begin() + 10);
    std::string line(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(line.data(), line.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    line.resize(std::strlen(line.c_str()));
    return line;
}

Result<SecretKey> read_secret_key(std::string_view file_text, const PasswordSource& password) {
    install::ensure_sodium();
    auto bytes = decode_key_line(file_text);
    if (!bytes) return fail(bytes);
    bool encrypted = std::memcmp(bytes->data() + 2, "Sc", 2) == 0;
    if (!encrypted && ((*bytes)[2] != 0 || (*bytes)[3] != 0))
        return fail("This minisign secret key is protected in a way this tool does not know.");
    if (encrypted) {
        auto decrypted = decrypt(*bytes, password);
        if (!decrypted) return fail(decrypted);
    }
    if (!checksum_holds(*bytes, encrypted) || !halves_agree(bytes->data() + kEncryptedOffset + 8)) {
        sodium_memzero(bytes->data(), bytes->size());
        return fail(encrypted ? "Wrong password for this secret key."
                              : "The secret key file is damaged (its checksum does not hold).");
    }
    SecretKey key;
    std::copy_n(bytes->begin() + kEncryptedOffset, 8, key.id.begin());
    std::copy_n(bytes->begin() + kEncryptedOffset + 8, 64, key.key.begin());
    sodium_memzero(bytes->data(), bytes->size());
    return key;
}

}  // namespace quenlark::publish

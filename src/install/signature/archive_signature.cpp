/*
 * Parses minisign public keys and signature files and checks them with Ed25519. A signature is
 * accepted in two stages: `trust_signature` picks the key by its id, verifies the signature over
 * the trusted comment and requires that comment to name the expected file. The TrustedSignature it
 * returns then carries the key and the main signature, and `matches` verifies that signature
 * against the archive's digest once this is known.
 */
#include "install/signature/archive_signature.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "install/signature/sodium_init.h"

namespace quenlark::install {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// The case of the second letter tells the two signature forms apart: "ED" signs the BLAKE2b-512
// digest, "Ed" the file itself. Keys carry "Ed" in either case.
constexpr std::string_view prehashed_algorithm = "ED";
constexpr std::string_view legacy_algorithm = "Ed";
constexpr std::string_view key_algorithm = "Ed";

// Exactly `size` bytes from standard base64, or none.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text, std::size_t size) {
    std::vector<std::uint8_t> bytes(size + 1);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an `end` pointer, the decoder stops at the first foreign character and still reports
    // success, so `end` must be compared with the end of the text to refuse trailing characters.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != size)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

// The file's lines without their line ends; a final line end is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // "a\nb\n" gives two lines, as nothing is left after the last line end; "a\n\n" gives "a" and
    // an empty line.
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

template <std::size_t N>
std::array<std::uint8_t, N> take(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin() + static_cast<long>(offset), N, out.begin());
    return out;
}

// The comment is a list of fields separated by tabs, and a whole field must be equal: for
// "app.zip", "file:app.zip.old" does not count.
bool names_file(std::string_view comment, std::string_view file_name) {
    const std::string wanted = "file:" + std::string(file_name);
    for (std::size_t start = 0;;) {
        auto tab = comment.find('\t', start);
        if (comment.substr(start, tab - start) == wanted) return true;
        if (tab == std::string_view::npos) return false;
        start = tab + 1;
    }
}

bool verify(const Ed25519Signature& signature, const std::uint8_t* message, std::size_t length,
            const PublicKey& key) {
    ensure_sodium();
    return crypto_sign_verify_detached(signature.data(), message, length, key.key.data()) == 0;
}

}  // namespace

std::string key_id_text(const KeyId& id) {
    std::uint64_t number = 0;
    // The id is read as a little-endian number, last byte first: bytes 34 12 followed by six zeros
    // print as "1234", without leading zeros. Eight bytes need at most 16 digits and the
    // terminator.
    for (std::size_t i = id.size(); i-- > 0;) number = (number << 8) | id[i];
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(number));
    return text;
}

Result<PublicKey> parse_public_key(std::string_view base64_line) {
    // Two bytes of algorithm, eight of key id and 32 of key: 42 in all, hence the offsets 2 and 10
    // below.
    auto bytes = decode_base64(base64_line, 2 + 8 + 32);
    if (!bytes || std::memcmp(bytes->data(), key_algorithm.data(), 2) != 0)
        return fail("not a minisign Ed25519 public key");
    return PublicKey{take<8>(*bytes, 2), take<32>(*bytes, 10)};
}

Result<ArchiveSignature> parse_signature(std::string_view text) {
    auto lines = lines_of(text);
    // The count is tested first, so the indexing after it stays in range.
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix))
        return fail("not a minisign signature file");
    // Same layout as a key, but with a 64-byte signature at offset 10. The global signature on the
    // fourth line has no header.
    auto main = decode_base64(lines[1], 2 + 8 + 64);
    auto global = decode_base64(lines[3], 64);
    if (!main || !global) return fail("malformed signature");
    std::string_view algorithm(reinterpret_cast<const char*>(main->data()), 2);
    if (algorithm == legacy_algorithm) return fail("legacy signature (not prehashed) refused");
    if (algorithm != prehashed_algorithm) return fail("unknown signature algorithm");
    std::string comment(lines[2].substr(trusted_prefix.size()));
    return ArchiveSignature{take<8>(*main, 2), take<64>(*main, 10), std::move(comment),
                            take<64>(*global, 0)};
}

Result<TrustedSignature> trust_signature(const ArchiveSignature& signature,
                                         const std::vector<PublicKey>& keys,
                                         std::string_view file_name) {
    // The id only selects a key and proves nothing by itself; the proof is the verification below.
    auto key = std::find_if(keys.begin(), keys.end(),
                            [&](const PublicKey& k) { return k.id == signature.key_id; });
    if (key == keys.end()) return fail("signed by an unknown key");
    // The global signature covers the 64 raw signature bytes followed directly by the comment's
    // text without its prefix.
    std::vector<std::uint8_t> signed_part(signature.signature.begin(), signature.signature.end());
    signed_part.insert(signed_part.end(), signature.trusted_comment.begin(),
                       signature.trusted_comment.end());
    if (!verify(signature.global_signature, signed_part.data(), signed_part.size(), *key))
        return fail("the trusted comment's signature does not hold");
    // Read only after its signature has held, so an altered comment is refused before its file
    // name counts.
    if (!names_file(signature.trusted_comment, file_name))
        return fail("the trusted comment does not name " + std::string(file_name));
    return TrustedSignature(*key, signature.signature);
}

bool TrustedSignature::matches(const ArchiveDigest& digest) const {
    // The signed message is the 64-byte digest, so the archive need not be in memory.
    return verify(m_signature, digest.data(), digest.size(), m_key);
}

}  // namespace quenlark::install

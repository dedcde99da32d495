#include "release_signing.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "install/download/download_sources.h"
#include "install/signature/archive_hash.h"
#include "install/signature/sodium_init.h"
#include "platform/file_io.h"

namespace quenlark::publish {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCheckFailed = "Archive signature check failed: ";

Result<install::ArchiveDigest> archive_digest(const fs::path& archive) {
    auto file = platform::InputFile::open(archive);
    if (!file) return fail("Cannot open " + archive.string() + ": " + file.error());
    install::ArchiveHash hash;
    std::vector<std::byte> buffer(1 << 20);
    for (std::uint64_t offset = 0;;) {
        auto count = file->read_at(offset, buffer);
        if (!count) return fail("Cannot read " + archive.string() + ": " + count.error());
        if (*count == 0) break;
        hash.update(std::span(buffer).first(*count));
        offset += *count;
    }
    return hash.finish();
}

template <std::size_t N>
std::string base64(const std::array<std::uint8_t, N>& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(N, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), N, sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

std::string served_archive_name() { return std::string(install::kArchiveUrlPath + 1); }

Result<std::string> make_signature(const fs::path& archive, const SecretKey& key,
                                   std::uint64_t timestamp) {
    install::ensure_sodium();
    auto digest = archive_digest(archive);
    if (!digest) return fail(digest);
    // "ED", the key id, then the Ed25519 signature of the BLAKE2b-512 (minisign's -H form).
    std::array<std::uint8_t, 2 + 8 + 64> main{'E', 'D'};
    std::copy(key.id.begin(), key.id.end(), main.begin() + 2);
    crypto_sign_detached(main.data() + 10, nullptr, digest->data(), digest->size(), key.key.data());
    std::string comment =
        "timestamp:" + std::to_string(timestamp) + "\tfile:" + served_archive_name() + "\thashed";
    std::vector<std::uint8_t> global_message(main.begin() + 10, main.end());
    global_message.insert(global_message.end(), comment.begin(), comment.end());
    std::array<std::uint8_t, 64> global{};
    crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(),
                         key.key.data());
    return "untrusted comment: signature from quenlark-publish\n" + base64(main) +
           "\ntrusted comment: " + comment + "\n" + base64(global) + "\n";
}

Result<void> verify_release_signature(const fs::path& archive, std::string_view signature_text,
                                      const std::vector<install::PublicKey>& keys) {
    auto signature = install::parse_signature(signature_text);
    if (!signature) return fail(kCheckFailed + signature.error());
    auto trusted = install::trust_signature(*signature, keys, served_archive_name());
    if (!trusted) return fail(kCheckFailed + trusted.error());
    auto digest = archive_digest(archive);
    if (!digest) return fail(digest);
    if (!trusted->matches(*digest))
        return fail(std::string(kCheckFailed) + "the archive is not the one that was signed");
    return {};
}

}  // namespace quenlark::publish

// Signature files through parsing and trust. Whatever the bytes: a parsed trusted comment is
// one line, and only a key that signed can vouch for a signature. An all-zero public key with
// the signature's own key id (a key that cannot have signed anything) never does.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "install/signature/archive_signature.h"

using namespace quenlark::install;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto signature = parse_signature(text);
    if (!signature) return 0;
    FUZZ_CHECK(signature->trusted_comment.find('\n') == std::string_view::npos,
               "trusted comment spans lines");
    PublicKey forged{signature->key_id, {}};
    FUZZ_CHECK(!trust_signature(*signature, {forged}, "quenlark-desktop.zip").ok(),
               "a key that signed nothing vouched for a signature");
    return 0;
}

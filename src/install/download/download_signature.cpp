/*
 * Fetches the detached signature of an archive address and has it checked against the publisher
 * keys. A reader gathers the body while the client runs the request; the text is parsed only after
 * the whole transfer has succeeded.
 */
#include "install/download/download_signature.h"

#include <algorithm>

#include "install/download/download_sources.h"

namespace quenlark::install {
namespace {

// Keeps the body of the first 2xx answer, refusing it once it grows past the limit.
class SignatureReader final : public ResponseHandler {
public:
    bool on_head(const ResponseHead& head) override {
        // Redirects and informational heads pass, as the final answer is still to come. An error
        // answer passes too, and is aborted at its first body bytes.
        if (m_accepted || head.status < 200 || head.status > 299) return true;
        m_accepted = true;
        // A missing length counts as 0, which leaves the limit to on_body.
        return head.content_length.value_or(0) <= max_signature_bytes;
    }
    bool on_body(std::span<const std::byte> chunk) override {
        if (!m_accepted || m_text.size() + chunk.size() > max_signature_bytes) return false;
        m_text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return true;
    }
    bool accepted() const { return m_accepted; }
    const std::string& text() const { return m_text; }

private:
    bool m_accepted = false;
    std::string m_text;
};

}  // namespace

std::string signature_address(const std::string& archive_address) {
    std::string address = archive_address;
    // Without a query, find gives npos and min turns that into the end of the text.
    address.insert(std::min(address.find('?'), address.size()), ".minisig");
    return address;
}

Result<TrustedSignature> fetch_signature(HttpClient& client, const std::string& archive_address,
                                         const std::vector<PublicKey>& keys) {
    SignatureReader reader;
    Result<void> fetched = client.get(signature_address(archive_address), reader);
    // Asked before the transfer's own error, because refusing the body of a 404 also makes get
    // fail.
    if (!reader.accepted()) return fail("no signature");
    if (!fetched) return fail("signature unreadable: " + fetched.error());
    auto signature = parse_signature(reader.text());
    if (!signature) return fail(signature);
    std::string_view file_name = kArchiveUrlPath;
    return trust_signature(*signature, keys, file_name.substr(1));
}

}  // namespace quenlark::install

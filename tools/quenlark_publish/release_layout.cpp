#include "release_layout.h"

#include <system_error>

#include "file_digests.h"
#include "release_signing.h"
#include "staged_file.h"

namespace quenlark::publish {

namespace fs = std::filesystem;

namespace {

// The copy's sums, taken from the copy: what the host will serve.
Result<std::string> stage(StagedFile& staged, const fs::path& source, const std::string& name) {
    auto copied = staged.copy_from(source);
    if (!copied) return fail(copied);
    auto digests = digest_file(staged.temporary());
    if (!digests) return fail(digests);
    return name + "\n  size: " + std::to_string(digests->size) +
           " bytes\n  blake2b-512: " + to_hex(digests->blake2b.data(), digests->blake2b.size()) +
           "\n  sha-256: " + to_hex(digests->sha256.data(), digests->sha256.size()) + "\n";
}

}  // namespace

Result<std::string> lay_out_release(const fs::path& archive, const fs::path& signature,
                                    const fs::path& out_dir) {
    std::error_code error;
    if (!fs::is_directory(out_dir, error)) return fail(out_dir.string() + " is not a folder.");
    std::string archive_name = served_archive_name();
    std::string signature_name = archive_name + ".minisig";
    StagedFile staged_archive(out_dir / archive_name);
    StagedFile staged_signature(out_dir / signature_name);
    auto archive_report = stage(staged_archive, archive, archive_name);
    if (!archive_report) return archive_report;
    auto signature_report = stage(staged_signature, signature, signature_name);
    if (!signature_report) return signature_report;
    // The signature goes last: a host that serves the folder while it changes then offers
    // the new archive with the old signature for an instant at most, which the installer
    // treats as a failed host rather than installing anything unchecked.
    auto placed = staged_archive.commit();
    if (!placed) return fail(placed);
    placed = staged_signature.commit();
    if (!placed) return fail(placed);
    return *archive_report + *signature_report;
}

}  // namespace quenlark::publish

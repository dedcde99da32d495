#include "install/download/download.h"

#include <cstdlib>
#include <thread>

#include "install/download/download_archive_writer.h"
#include "install/download/download_ca_bundle.h"
#include "install/download/download_http_client.h"
#include "install/download/download_proxy.h"
#include "install/download/download_resume.h"
#include "install/download/download_signature.h"
#include "install/download/download_sources.h"
#include "log/install_log.h"

namespace quenlark::install {
namespace {

using Outcome = DownloadOutcome::Outcome;

DownloadOutcome soft(std::string message) { return {Outcome::SoftFailure, std::move(message)}; }
DownloadOutcome hard(std::string message) { return {Outcome::HardFailure, std::move(message)}; }

HttpClientSettings client_settings(const DownloadRequest& request) {
    std::string roots(compiled_ca_bundle());
    roots += '\n';
    roots += request.extra_ca_pem;
    ProxySettings proxy = proxy_from_environment(std::getenv);
    proxy.system = request.system_proxy;
    return HttpClientSettings{request.time_limit, std::move(roots), std::move(proxy)};
}

// How the body's transfer ends once a source has answered with a 2xx head.
DownloadOutcome conclude(ArchiveWriter& writer, const Result<void>& fetched) {
    switch (writer.state()) {
        case ArchiveWriter::State::CreateFailed:
            writer.discard();
            return hard("Failed to create temp file: " + writer.failure());
        case ArchiveWriter::State::WriteFailed:
            writer.discard();
            return soft("Write error: disk may be full");
        case ArchiveWriter::State::NoRoom:
            writer.discard();
            return soft(writer.failure());
        case ArchiveWriter::State::Waiting:
        case ArchiveWriter::State::Writing:
        case ArchiveWriter::State::Refused:
            break;
    }
    if (!fetched) {
        writer.discard();
        return soft("Download stream error: " + fetched.error());
    }
    // A transfer that ended well is no proof: a resume without a body leaves the file short.
    if (auto shortfall = writer.shortfall()) {
        writer.discard();
        return soft("Download stream error: " + *shortfall);
    }
    auto closed = writer.finish();
    if (!closed) {
        writer.discard();
        if (closed.error_kind() == ErrorKind::DiskFull)
            return soft(disk_full_error(closed.error()).message);
        return soft("Write error: disk may be full");
    }
    return {};
}

// Asks the source for the rest of a body that broke, while it keeps breaking and resumes
// are left. Gives the result of the last request that carried the body: a resume that was
// refused, or answered without a body, leaves the break before it as the cause.
Result<void> resume_broken_body(HttpClient& client, const std::string& address,
                                const DownloadRequest& request, ArchiveWriter& writer,
                                Result<void> fetched) {
    for (std::chrono::seconds pause : kResumeWaits) {
        if (fetched || writer.state() != ArchiveWriter::State::Writing) break;
        auto headers = writer.begin_resume();
        if (!headers) break;
        log::event("the body broke (" + fetched.error() + "): resuming after " +
                   std::to_string(pause.count()) + " s with " + headers->front());
        request.wait(pause);
        Result<void> resumed = client.get(address, writer, *headers);
        if (writer.resume_found_whole()) return {};
        if (writer.state() == ArchiveWriter::State::Refused) break;
        if (resumed && writer.resume_unanswered()) break;
        fetched = std::move(resumed);
    }
    return fetched;
}

std::vector<PublicKey> parse_keys(const std::vector<std::string>& lines) {
    std::vector<PublicKey> keys;
    for (const std::string& line : lines) {
        // The build refuses malformed keys; one that slipped through vouches for nothing.
        if (auto key = parse_public_key(line)) keys.push_back(*key);
    }
    return keys;
}

// What one source gave: no usable answer (no 2xx head, or an unsound signature), an archive
// that does not match its signature (already deleted), or the end of the download.
struct Trial {
    enum class Kind { NoAnswer, FailedCheck, Ended };
    Kind kind;
    DownloadOutcome outcome = {};
};

void log_signature(const std::string& address, const Result<TrustedSignature>& signature) {
    log::event("signature of " + address + ": " +
               (signature ? "vouched for by key " + key_id_text(signature->key_id())
                          : "refused, " + signature.error()));
}

// One source: its signature (when keys are given), then its archive.
Trial try_source(HttpClient& client, const std::string& address, const DownloadRequest& request,
                 const std::optional<std::vector<PublicKey>>& keys,
                 const std::function<void(int)>& progress) {
    std::optional<TrustedSignature> signature;
    if (keys) {
        auto fetched = fetch_signature(client, address, *keys);
        log_signature(address, fetched);
        if (!fetched) return {Trial::Kind::NoAnswer};
        signature = *fetched;
    }
    ArchiveWriter writer(request.archive_path, progress, signature.has_value(), request.free_space);
    Result<void> fetched = client.get(address, writer);
    // Faults and refusals before a 2xx head only move on to the next source.
    if (writer.state() == ArchiveWriter::State::Waiting) return {Trial::Kind::NoAnswer};
    fetched = resume_broken_body(client, address, request, writer, std::move(fetched));
    DownloadOutcome outcome = conclude(writer, fetched);
    if (outcome.outcome == Outcome::Complete && signature && writer.restarted()) {
        // The file changed on the source since its signature was read: that one no longer
        // speaks for these bytes.
        auto again = fetch_signature(client, address, *keys);
        log_signature(address, again);
        if (!again) {
            remove_archive_file(request.archive_path);
            return {Trial::Kind::NoAnswer};
        }
        signature = *again;
    }
    if (outcome.outcome == Outcome::Complete && signature) {
        bool sound = signature->matches(writer.digest());
        log::event(std::string("signature verdict: the archive ") +
                   (sound ? "matches" : "does NOT match (deleted)") + " its signature by key " +
                   key_id_text(signature->key_id()));
        if (!sound) {
            remove_archive_file(request.archive_path);
            return {Trial::Kind::FailedCheck};
        }
    }
    return {Trial::Kind::Ended, outcome};
}

}  // namespace

void sleep_for_seconds(std::chrono::seconds duration) { std::this_thread::sleep_for(duration); }

DownloadOutcome download_archive(const DownloadRequest& request,
                                 const std::function<void(int percent)>& progress) {
    auto addresses = request_addresses(request.language, request.primary_host, request.mirror_host,
                                       cache_busting_number(request.clock()));
    auto client = HttpClient::create(client_settings(request));
    if (!client) return hard("Failed to create HTTP client: " + client.error());

    std::optional<std::vector<PublicKey>> keys;
    if (request.publisher_keys) keys = parse_keys(*request.publisher_keys);
    bool body_failed_check = false;
    if (!keys) log::event("signature check: off in this build");
    for (const std::string& address : addresses) {
        log::event("source " + address);
        Trial trial = try_source(*client, address, request, keys, progress);
        // A stale or tampered source must not hide a sound one behind it.
        body_failed_check |= trial.kind == Trial::Kind::FailedCheck;
        if (trial.kind != Trial::Kind::Ended) continue;
        if (trial.outcome.outcome == Outcome::Complete) progress(100);
        return trial.outcome;
    }
    remove_archive_file(request.archive_path);
    return soft(body_failed_check ? "Archive signature check failed"
                                  : "Download failed from all sources");
}

}  // namespace quenlark::install

#include "install/download/download.h"

#include <cstdlib>

#include "install/download/download_archive_writer.h"
#include "install/download/download_ca_bundle.h"
#include "install/download/download_http_client.h"
#include "install/download/download_proxy.h"
#include "install/download/download_sources.h"

namespace quenlark::install {
namespace {

using Outcome = DownloadOutcome::Outcome;

DownloadOutcome soft(std::string message) { return {Outcome::SoftFailure, std::move(message)}; }
DownloadOutcome hard(std::string message) { return {Outcome::HardFailure, std::move(message)}; }

HttpClientSettings client_settings(const DownloadRequest& request) {
    std::string roots(compiled_ca_bundle());
    roots += '\n';
    roots += request.extra_ca_pem;
    return HttpClientSettings{request.time_limit, std::move(roots),
                              proxy_from_environment(std::getenv)};
}

// How the download ends once a source has answered with a 2xx head.
DownloadOutcome conclude(ArchiveWriter& writer, const Result<void>& fetched,
                         const std::function<void(int)>& progress) {
    switch (writer.state()) {
        case ArchiveWriter::State::CreateFailed:
            writer.discard();
            return hard("Failed to create temp file: " + writer.create_error());
        case ArchiveWriter::State::WriteFailed:
            writer.discard();
            return soft("Write error: disk may be full");
        case ArchiveWriter::State::Waiting:
        case ArchiveWriter::State::Writing:
            break;
    }
    if (!fetched) {
        writer.discard();
        return soft("Download stream error: " + fetched.error());
    }
    if (!writer.finish()) {
        writer.discard();
        return soft("Write error: disk may be full");
    }
    progress(100);
    return {};
}

}  // namespace

DownloadOutcome download_archive(const DownloadRequest& request,
                                 const std::function<void(int percent)>& progress) {
    auto addresses = request_addresses(request.language, request.primary_host,
                                       request.mirror_host, cache_busting_number(request.clock()));
    auto client = HttpClient::create(client_settings(request));
    if (!client) return hard("Failed to create HTTP client: " + client.error());

    for (const std::string& address : addresses) {
        ArchiveWriter writer(request.archive_path, progress);
        Result<void> fetched = client->get(address, writer);
        // Faults and refusals before a 2xx head only move on to the next source.
        if (writer.state() != ArchiveWriter::State::Waiting)
            return conclude(writer, fetched, progress);
    }
    remove_archive_file(request.archive_path);
    return soft("Download failed from all sources");
}

}  // namespace quenlark::install

#pragma once
// Takes the first 2xx response of a source into the temporary archive: creates the file when
// the head arrives, writes each body chunk as it comes and reports the percentage.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "install/download/download_http_client.h"
#include "install/signature/archive_hash.h"
#include "platform/file_io.h"

namespace quenlark::install {

class ArchiveWriter final : public ResponseHandler {
public:
    enum class State {
        Waiting,       // no 2xx head yet: nothing was created, the next source may be tried
        Writing,       // a 2xx head arrived and the archive is open
        CreateFailed,  // the archive could not be created
        WriteFailed,   // a write failed
    };

    // `hash`, when given, takes every byte written, in order.
    ArchiveWriter(std::filesystem::path archive, const std::function<void(int)>& progress,
                  ArchiveHash* hash = nullptr);

    bool on_head(long status, std::optional<std::uint64_t> content_length) override;
    bool on_body(std::span<const std::byte> chunk) override;

    State state() const { return m_state; }
    // The OS's description of why the archive could not be created.
    const std::string& create_error() const { return m_create_error; }
    // Closes the complete archive; fails when the OS reports a late write error.
    Result<void> finish();
    // Closes and deletes the archive, ignoring failures.
    void discard();

private:
    std::filesystem::path m_archive;
    const std::function<void(int)>& m_progress;
    ArchiveHash* m_hash;
    State m_state = State::Waiting;
    std::optional<platform::OutputFile> m_file;
    std::string m_create_error;
    std::uint64_t m_expected = 0;  // 0 when the response has no Content-Length
    std::uint64_t m_received = 0;
};

// Deletes the temporary archive if it is a file; a directory in its place is left alone.
void remove_archive_file(const std::filesystem::path& archive);

}  // namespace quenlark::install

#pragma once
// Takes the body of one source into the temporary archive: creates the file when the first
// 2xx head arrives, writes each body chunk as it comes and reports the percentage. When the
// body breaks, the same writer takes the source's answer to a resume: a 206 that continues
// the body is appended, a 200 starts the archive over, a 416 that names the length already
// stored completes it; anything else, a final redirect or 304 included, refuses it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/disk_space.h"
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
        NoRoom,        // the disk is full, or has less room than the body needs
        Refused,       // a resume was answered with something that does not continue the body
    };

    // `hashed`: every byte of the archive goes through a hash, in order (see `digest`).
    ArchiveWriter(std::filesystem::path archive, const std::function<void(int)>& progress,
                  bool hashed, FreeSpaceQuery free_space);

    bool on_head(const ResponseHead& head) override;
    bool on_body(std::span<const std::byte> chunk) override;

    // Readies the writer for a request that asks for the rest of the body, and gives that
    // request's headers; none when the source named no validator to ask with.
    std::optional<std::vector<std::string>> begin_resume();

    State state() const { return m_state; }
    // After the request that `begin_resume` readied: true when no answer took the resume up
    // (a 304, a redirect that was not followed), which leaves the body as short as it was.
    bool resume_unanswered() const { return m_resume == Resume::Asked; }
    // The resume found every byte stored already (a 416 naming the stored length).
    bool resume_found_whole() const { return m_resume == Resume::FoundWhole; }
    // Some resume was answered with the whole body again: the source's file changed.
    bool restarted() const { return m_restarted; }
    // Why the archive could not be created (CreateFailed), or the disk message (NoRoom).
    const std::string& failure() const { return m_failure; }
    // Why the body is not whole, when fewer bytes arrived than the source said it holds.
    std::optional<std::string> shortfall() const;
    // Closes the complete archive; fails when the OS reports a late write error.
    Result<void> finish();
    // Closes and deletes the archive, ignoring failures.
    void discard();
    // The hash of the archive's bytes; once, after `finish`, and only when hashed.
    ArchiveDigest digest() { return m_hash->finish(); }

private:
    bool start_body(const ResponseHead& head);
    bool continue_body(const ResponseHead& head);
    bool already_whole(const ResponseHead& head) const;
    bool make_room(std::uint64_t needed);
    void write_failed(const Result<void>& written);

    std::filesystem::path m_archive;
    const std::function<void(int)>& m_progress;
    bool m_hashed;
    FreeSpaceQuery m_free_space;
    State m_state = State::Waiting;
    std::optional<platform::OutputFile> m_file;
    std::optional<ArchiveHash> m_hash;
    std::string m_failure;
    std::string m_validator;               // for If-Range; empty when the source gave none
    std::optional<std::uint64_t> m_total;  // the whole body's length, when the source named it
    std::uint64_t m_received = 0;
    // Asked: a resume was asked for and no final answer has taken it up yet.
    enum class Resume { None, Asked, Answered, FoundWhole };
    Resume m_resume = Resume::None;
    bool m_restarted = false;
};

// Deletes the temporary archive if it is a file; a directory in its place is left alone.
void remove_archive_file(const std::filesystem::path& archive);

}  // namespace quenlark::install

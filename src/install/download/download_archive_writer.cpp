#include "install/download/download_archive_writer.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "install/download/download_resume.h"

namespace quenlark::install {

ArchiveWriter::ArchiveWriter(std::filesystem::path archive,
                             const std::function<void(int)>& progress, bool hashed,
                             FreeSpaceQuery free_space)
    : m_archive(std::move(archive)),
      m_progress(progress),
      m_hashed(hashed),
      m_free_space(std::move(free_space)) {}

bool ArchiveWriter::on_head(const ResponseHead& head) {
    // Informational answers and redirects pass by; a redirect that is not followed leaves the
    // resume unanswered.
    if (head.status < 200 || (head.status >= 300 && head.status < 400)) return true;
    if (m_resume == Resume::Asked) {
        m_resume = Resume::Answered;
        if (head.status == 200) {  // the range was ignored, or the file changed
            m_restarted = true;
            return start_body(head);
        }
        if (head.status == 206 && continue_body(head)) return true;
        if (head.status == 416 && already_whole(head)) {
            // Nothing of this answer is stored; the transfer ends here.
            m_resume = Resume::FoundWhole;
            return false;
        }
        m_state = State::Refused;
        return false;
    }
    // Only the first 2xx head counts.
    if (m_state != State::Waiting || head.status > 299) return true;
    return start_body(head);
}

// The archive from byte 0, after a first answer or a resume that the source answered whole.
bool ArchiveWriter::start_body(const ResponseHead& head) {
    discard();
    m_validator = resume_validator(head);
    m_total = head.content_length;
    m_received = 0;
    if (!make_room(head.content_length.value_or(0))) return false;
    auto file = platform::OutputFile::create(m_archive);
    if (!file && file.error_kind() == ErrorKind::DiskFull) {
        m_state = State::NoRoom;
        m_failure = disk_full_error(file.error()).message;
        return false;
    }
    if (!file) {
        m_state = State::CreateFailed;
        m_failure = file.error();
        return false;
    }
    m_file.emplace(std::move(*file));
    if (m_hashed) m_hash.emplace();
    m_state = State::Writing;
    return true;
}

bool ArchiveWriter::continue_body(const ResponseHead& head) {
    if (!continues_body(head, m_received, m_total)) return false;
    // A cache that ignores If-Range must not splice another version onto the stored bytes.
    bool sent_tag = m_validator.starts_with('"');
    if (sent_tag && !head.etag.empty() && head.etag != m_validator) return false;
    if (!m_total) m_total = parse_content_range(head.content_range)->total;
    return make_room(*m_total - m_received);
}

// Only a body cut right at its end, with nothing but the framing's last piece lost.
bool ArchiveWriter::already_whole(const ResponseHead& head) const {
    auto length = unsatisfied_range_length(head.content_range);
    return length && *length == m_received && m_total.value_or(*length) == *length;
}

bool ArchiveWriter::make_room(std::uint64_t needed) {
    auto room = check_room(m_free_space, m_archive.parent_path(), needed);
    if (room) return true;
    m_state = State::NoRoom;
    m_failure = room.error();
    return false;
}

std::optional<std::vector<std::string>> ArchiveWriter::begin_resume() {
    if (m_state != State::Writing || m_validator.empty()) return std::nullopt;
    m_resume = Resume::Asked;
    return resume_headers(m_received, m_validator);
}

bool ArchiveWriter::on_body(std::span<const std::byte> chunk) {
    // A body without an accepted head belongs to a refused answer: never stored.
    if (m_state != State::Writing || m_resume == Resume::Asked) return false;
    auto written = m_file->write_all(chunk);
    if (!written) {
        write_failed(written);
        return false;
    }
    if (m_hash) m_hash->update(chunk);
    m_received += chunk.size();
    // The percentage of the whole body, so that a resume carries on where the bar stopped.
    if (m_total.value_or(0) != 0)
        m_progress(static_cast<int>(std::min<std::uint64_t>(100, m_received * 100 / *m_total)));
    return true;
}

void ArchiveWriter::write_failed(const Result<void>& written) {
    if (written.error_kind() == ErrorKind::DiskFull) {
        m_state = State::NoRoom;
        m_failure = disk_full_error(written.error()).message;
    } else {
        m_state = State::WriteFailed;
    }
}

Result<void> ArchiveWriter::finish() {
    auto closed = m_file->close();
    m_file.reset();
    return closed;
}

std::optional<std::string> ArchiveWriter::shortfall() const {
    if (!m_total || m_received == *m_total) return std::nullopt;
    return "the body ended after " + std::to_string(m_received) + " of " +
           std::to_string(*m_total) + " bytes";
}

void ArchiveWriter::discard() {
    m_file.reset();
    m_hash.reset();
    remove_archive_file(m_archive);
}

void remove_archive_file(const std::filesystem::path& archive) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(archive, error)))
        std::filesystem::remove(archive, error);
}

}  // namespace quenlark::install

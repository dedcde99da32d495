#include "install/download/download_archive_writer.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quenlark::install {

ArchiveWriter::ArchiveWriter(std::filesystem::path archive,
                             const std::function<void(int)>& progress, ArchiveHash* hash)
    : m_archive(std::move(archive)), m_progress(progress), m_hash(hash) {}

bool ArchiveWriter::on_head(long status, std::optional<std::uint64_t> content_length) {
    // Only the first 2xx head counts; redirects and 1xx answers pass by.
    if (m_state != State::Waiting || status < 200 || status > 299) return true;
    auto file = platform::OutputFile::create(m_archive);
    if (!file) {
        m_state = State::CreateFailed;
        m_create_error = file.error();
        return false;
    }
    m_file.emplace(std::move(*file));
    m_state = State::Writing;
    m_expected = content_length.value_or(0);
    return true;
}

bool ArchiveWriter::on_body(std::span<const std::byte> chunk) {
    // A body without an accepted head belongs to a refused (non-2xx) answer: never stored.
    if (m_state != State::Writing) return false;
    if (!m_file->write_all(chunk)) {
        m_state = State::WriteFailed;
        return false;
    }
    if (m_hash != nullptr) m_hash->update(chunk);
    m_received += chunk.size();
    if (m_expected != 0)
        m_progress(static_cast<int>(std::min<std::uint64_t>(100, m_received * 100 / m_expected)));
    return true;
}

Result<void> ArchiveWriter::finish() {
    auto closed = m_file->close();
    m_file.reset();
    return closed;
}

void ArchiveWriter::discard() {
    m_file.reset();
    remove_archive_file(m_archive);
}

void remove_archive_file(const std::filesystem::path& archive) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(archive, error)))
        std::filesystem::remove(archive, error);
}

}  // namespace quenlark::install

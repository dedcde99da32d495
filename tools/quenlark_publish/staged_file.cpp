#include "staged_file.h"

#include <system_error>

#include "platform/file_io.h"
#include "platform/os_random.h"

namespace quenlark::publish {

namespace fs = std::filesystem;

namespace {

// Hidden, and unlike any name a host serves.
fs::path temporary_beside(const fs::path& destination) {
    auto random = platform::random_hex(8);
    return destination.parent_path() / ("." + destination.filename().string() + "." +
                                        (random ? *random : std::string("partial")));
}

}  // namespace

StagedFile::StagedFile(fs::path destination)
    : m_destination(std::move(destination)), m_temporary(temporary_beside(m_destination)) {}

StagedFile::~StagedFile() {
    std::error_code ignored;
    if (!m_committed) fs::remove(m_temporary, ignored);
}

Result<void> StagedFile::write(std::string_view bytes) {
    auto written = platform::write_text_file(m_temporary, bytes);
    if (!written) return fail("Cannot write " + m_temporary.string() + ": " + written.error());
    return {};
}

Result<void> StagedFile::copy_from(const fs::path& source) {
    std::error_code error;
    fs::copy_file(source, m_temporary, fs::copy_options::overwrite_existing, error);
    if (error)
        return fail("Cannot copy " + source.string() + " to " + m_temporary.string() + ": " +
                    error.message());
    return {};
}

Result<void> StagedFile::commit() {
    std::error_code error;
    fs::rename(m_temporary, m_destination, error);
    if (error) return fail("Cannot rename into " + m_destination.string() + ": " + error.message());
    m_committed = true;
    return {};
}

}  // namespace quenlark::publish

#pragma once
// A file written under a temporary name in its final folder and renamed into place only when
// the whole command succeeds: a failed command leaves nothing behind, and a host serving the
// folder never sees half a file.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace quenlark::publish {

class StagedFile {
public:
    explicit StagedFile(std::filesystem::path destination);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~StagedFile();

    Result<void> write(std::string_view bytes);
    Result<void> copy_from(const std::filesystem::path& source);
    const std::filesystem::path& temporary() const { return m_temporary; }
    Result<void> commit();

private:
    std::filesystem::path m_destination;
    std::filesystem::path m_temporary;
    bool m_committed = false;
};

}  // namespace quenlark::publish

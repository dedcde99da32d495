#include "platform/file_io.h"

#include <utility>

namespace quenlark::platform {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoFile)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        (void)close();
        m_handle = std::exchange(other.m_handle, kNoFile);
    }
    return *this;
}

OutputFile::~OutputFile() { (void)close(); }

Result<void> OutputFile::close() {
    if (m_handle == kNoFile) return {};
    return close_file(std::exchange(m_handle, kNoFile));
}

InputFile::InputFile(InputFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoFile)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (m_handle != kNoFile) (void)close_file(m_handle);
        m_handle = std::exchange(other.m_handle, kNoFile);
    }
    return *this;
}

InputFile::~InputFile() {
    if (m_handle != kNoFile) (void)close_file(m_handle);
}

}  // namespace quenlark::platform

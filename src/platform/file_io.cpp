#include "platform/file_io.h"

#include <array>
#include <system_error>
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

Result<void> write_text_file(const std::filesystem::path& path, std::string_view text) {
    auto out = OutputFile::create(path);
    if (!out) return fail(out);
    auto written = out->write_all(std::as_bytes(std::span(text.data(), text.size())));
    if (!written) return written;
    return out->close();
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    auto in = InputFile::open(path);
    if (!in) return std::nullopt;
    std::string text;
    std::array<std::byte, 64 * 1024> buffer;
    for (;;) {
        auto got = in->read_at(text.size(), buffer);
        if (!got) return std::nullopt;
        if (*got == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer.data()), *got);
    }
}

}  // namespace quenlark::platform

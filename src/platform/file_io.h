#pragma once
// Plain file reading and writing through the OS, with the OS's own error descriptions as
// the cause of a failure.
// Both the download and the extraction stream through these in fixed-size buffers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_handle.h"
#include "platform/result.h"

namespace quenlark::platform {

class OutputFile {
public:
    // Creates the file or truncates an existing one.
    static Result<OutputFile> create(const std::filesystem::path& path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Writes every byte, continuing after partial writes and repeating interrupted ones.
    // A write that accepts no bytes is a failure.
    Result<void> write_all(std::span<const std::byte> bytes);
    Result<void> close();

private:
    explicit OutputFile(FileHandle handle) : m_handle(handle) {}
    FileHandle m_handle = kNoFile;
};

class InputFile {
public:
    static Result<InputFile> open(const std::filesystem::path& path);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    Result<std::uint64_t> size() const;
    // Reads up to `out.size()` bytes at `offset`; fewer only at the end of the file.
    Result<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> out) const;

private:
    explicit InputFile(FileHandle handle) : m_handle(handle) {}
    FileHandle m_handle = kNoFile;
};

// Creates the file, or truncates an existing one, with `text` as its whole content.
Result<void> write_text_file(const std::filesystem::path& path, std::string_view text);

// The whole content of a regular file; none when it is not one or cannot be read. Only a
// regular file counts: opening a pipe would wait for a writer forever.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);

}  // namespace quenlark::platform

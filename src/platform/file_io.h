#pragma once
// Plain file reading and writing through the OS, with the OS's own error descriptions.
// Both the download and the extraction stream through these in fixed-size buffers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/result.h"

namespace quenlark::platform {

// The OS's description of an error number (strerror on POSIX).
std::string error_text(int error_number);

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
    explicit OutputFile(int handle) : m_handle(handle) {}
    int m_handle = -1;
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
    explicit InputFile(int handle) : m_handle(handle) {}
    int m_handle = -1;
};

}  // namespace quenlark::platform

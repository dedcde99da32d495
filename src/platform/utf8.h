#pragma once
// UTF-8 checks and lossy conversions for text that comes from the file system. Text is
// UTF-8 everywhere inside the program; paths are whatever the OS's path type holds.

#include <filesystem>
#include <string>
#include <string_view>

namespace quenlark::platform {

bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid sequence by U+FFFD (one per maximal invalid subpart).
std::string to_valid_utf8(std::string_view bytes);

// UTF-16 to UTF-8; every unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// UTF-8 to UTF-16; invalid sequences become U+FFFD as in to_valid_utf8.
std::u16string utf8_to_utf16(std::string_view bytes);

// A path as UTF-8 text, with undecodable parts replaced by U+FFFD. Each OS reads its own
// path form (bytes on Linux, UTF-16 on Windows).
std::string path_text(const std::filesystem::path& path);

// The path that UTF-8 text names. A plain std::string would be read in the system's narrow
// code page on some systems instead.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace quenlark::platform

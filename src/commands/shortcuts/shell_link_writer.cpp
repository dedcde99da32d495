#include "commands/shortcuts/shell_link_writer.h"

#include <cstdint>

#include "platform/utf8.h"

namespace quenlark::commands {
namespace {

// [MS-SHLLINK] 2.1.1 LinkFlags.
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kHeaderSize = 0x4C;
// 00021401-0000-0000-C000-000000000046 in its on-disk byte order.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kDriveFixed = 3;
// LinkInfo header sizes without and with the two Unicode offsets (2.3).
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kLinkInfoHeaderSizeUnicode = 0x24;

void put_u16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put_u32(std::string& out, std::uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

void put_u64(std::string& out, std::uint64_t value) {
    put_u32(out, static_cast<std::uint32_t>(value));
    put_u32(out, static_cast<std::uint32_t>(value >> 32));
}

// UTF-16LE code units, and how many there are.
std::pair<std::string, std::uint32_t> utf16le(std::string_view utf8) {
    std::u16string units = platform::utf8_to_utf16(utf8);
    std::string out;
    for (char16_t unit : units) put_u16(out, unit);
    return {out, static_cast<std::uint32_t>(units.size())};
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The code-page form of a path: plain ASCII stays, every other character becomes "?", as
// the system's conversion does for characters outside the code page.
std::string ansi(std::string_view utf8) {
    std::string out;
    for (char32_t c : platform::code_points(utf8)) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// 2.3.1 VolumeID: a fixed drive with no label; the path locates the target.
std::string volume_id() {
    std::string out;
    put_u32(out, 0x11);  // size: 16 bytes of fields and the empty label's terminator
    put_u32(out, kDriveFixed);
    put_u32(out, 0);     // drive serial number
    put_u32(out, 0x10);  // volume label offset
    out += '\0';
    return out;
}

}  // namespace

Result<ShellLink> ShellLink::for_target(std::string target, const AttributeProbe& probe) {
    auto attributes = probe(target);
    if (!attributes) return fail(attributes);
    return ShellLink(std::move(target), *attributes);
}

// 2.1 ShellLinkHeader.
std::string ShellLink::header() const {
    std::string out;
    put_u32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    put_u32(out, kHasLinkInfo | kHasWorkingDir | kIsUnicode);
    put_u32(out, m_attributes.flags);
    put_u64(out, m_attributes.creation_time);
    put_u64(out, m_attributes.access_time);
    put_u64(out, m_attributes.write_time);
    put_u32(out, static_cast<std::uint32_t>(m_attributes.size));
    put_u32(out, 0);  // icon index
    put_u32(out, kShowNormal);
    put_u16(out, 0);       // hot key
    out.append(10, '\0');  // reserved
    return out;
}

// 2.3 LinkInfo: volume and local base path, an empty common path suffix, and the Unicode
// forms of both when the path is not plain ASCII.
std::string ShellLink::link_info() const {
    bool unicode = !is_ascii(m_target);
    std::uint32_t header_size = unicode ? kLinkInfoHeaderSizeUnicode : kLinkInfoHeaderSize;
    std::string volume = volume_id();
    std::string base_path = ansi(m_target) + '\0';
    std::string base_path_unicode = utf16le(m_target).first + std::string(2, '\0');

    std::uint32_t volume_offset = header_size;
    auto base_offset = static_cast<std::uint32_t>(volume_offset + volume.size());
    auto suffix_offset = static_cast<std::uint32_t>(base_offset + base_path.size());
    std::uint32_t base_unicode_offset = suffix_offset + 1;
    auto suffix_unicode_offset =
        static_cast<std::uint32_t>(base_unicode_offset + base_path_unicode.size());
    std::uint32_t size = unicode ? suffix_unicode_offset + 2 : suffix_offset + 1;

    std::string out;
    for (std::uint32_t field : {size, header_size, kVolumeIdAndLocalBasePath, volume_offset,
                                base_offset, std::uint32_t{0}, suffix_offset}) {
        put_u32(out, field);
    }
    if (unicode) {
        put_u32(out, base_unicode_offset);
        put_u32(out, suffix_unicode_offset);
    }
    out += volume + base_path + '\0';
    if (unicode) out += base_path_unicode + std::string(2, '\0');
    return out;
}

// 2.4 StringData: only the working directory, counted in UTF-16 code units.
std::string ShellLink::string_data() const {
    auto [text, units] = utf16le(m_working_directory);
    std::string out;
    put_u16(out, units);
    return out + text;
}

std::string ShellLink::encode() const {
    std::string out = header() + link_info() + string_data();
    put_u32(out, 0);  // 2.5 ExtraData: the terminal block alone
    return out;
}

}  // namespace quenlark::commands

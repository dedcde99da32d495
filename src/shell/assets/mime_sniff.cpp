/*
 * Guesses a MIME type from the leading bytes of some content by trying a table of signatures in
 * order. The first entry that matches decides, so the table's order is part of the logic, and no
 * match gives an empty result.
 */
#include <cstring>

#include "shell/assets/mime_type.h"

namespace quenlark::shell {

namespace {

// A file-format signature: `magic` found at `offset`; `also`, when set, must follow at
// `also_offset` (for containers such as RIFF and ISO media, whose kind comes later).
struct Signature {
    std::size_t offset;
    std::string_view magic;
    std::string_view mime_type;
    // Counted from the start of the content, not from the end of the magic.
    std::size_t also_offset = 0;
    std::string_view also = {};
};

using namespace std::string_view_literals;

// Specific entries must stand before general ones: "ftypavif" comes ahead of plain "ftyp", which
// would otherwise claim the file as video/mp4. The sv suffix keeps NUL bytes inside a magic as
// part of its length. Some literals are split because a hex escape takes in every hex digit after
// it, as the 7 after \xfd would be.
const Signature signatures[] = {
    {0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    {0, "\xff\xd8\xff"sv, "image/jpeg"},
    {0, "GIF87a"sv, "image/gif"},
    {0, "GIF89a"sv, "image/gif"},
    {0, "RIFF"sv, "image/webp", 8, "WEBP"sv},
    {0, "RIFF"sv, "audio/wav", 8, "WAVE"sv},
    {0, "RIFF"sv, "video/x-msvideo", 8, "AVI "sv},
    {0, "BM"sv, "image/bmp"},
    {0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    {0, "II*\x00"sv, "image/tiff"},
    {0, "MM\x00*"sv, "image/tiff"},
    {4, "ftypavif"sv, "image/avif"},
    {4, "ftypheic"sv, "image/heif"},
    {4, "ftypM4A "sv, "audio/mp4"},
    {4, "ftypqt  "sv, "video/quicktime"},
    {4, "ftyp"sv, "video/mp4"},
    {0, "\x1a\x45\xdf\xa3"sv, "video/webm"},
    {0, "OggS"sv, "audio/ogg"},
    {0, "ID3"sv, "audio/mpeg"},
    {0, "fLaC"sv, "audio/x-flac"},
    {0, "%PDF"sv, "application/pdf"},
    {0, "%!PS"sv, "application/postscript"},
    {0, "PK\x03\x04"sv, "application/zip"},
    {0, "PK\x05\x06"sv, "application/zip"},
    {0, "\x1f\x8b"sv, "application/gzip"},
    {0, "BZh"sv, "application/x-bzip2"},
    {0,
     "\xfd"
     "7zXZ\x00"sv,
     "application/x-xz"},
    {0, "7z\xbc\xaf\x27\x1c"sv, "application/x-7z-compressed"},
    {0, "\x28\xb5\x2f\xfd"sv, "application/zstd"},
    {0, "Rar!\x1a\x07"sv, "application/vnd.rar"},
    {0, "wOFF"sv, "font/woff"},
    {0, "wOF2"sv, "font/woff2"},
    {0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
    {0, "OTTO"sv, "font/otf"},
    {0,
     "\x00"
     "asm"sv,
     "application/wasm"},
    {0,
     "\x7f"
     "ELF"sv,
     "application/x-executable"},
    {0, "SQLite format 3\x00"sv, "application/vnd.sqlite3"},
    // A byte-order mark says only "text"; the caller prefers the extension then.
    {0, "\xef\xbb\xbf"sv, "text/plain"},
};

bool has_at(std::span<const std::uint8_t> content, std::size_t offset, std::string_view magic) {
    // The length is checked first, so content shorter than the signature is a mismatch and is not
    // read past its end.
    return content.size() >= offset + magic.size() &&
           std::memcmp(content.data() + offset, magic.data(), magic.size()) == 0;
}

}  // namespace

std::string_view sniff_mime_type(std::span<const std::uint8_t> content) {
    for (const Signature& signature : signatures) {
        if (!has_at(content, signature.offset, signature.magic)) continue;
        // A RIFF file with "WAVE" at offset 8 fails the WEBP entry here and goes on to match the
        // audio/wav one.
        if (!signature.also.empty() && !has_at(content, signature.also_offset, signature.also))
            continue;
        // The view points at a string literal, so it outlives the content.
        return signature.mime_type;
    }
    return {};
}

}  // namespace quenlark::shell

/*
 * Decides whether an entry can be read and builds the decoder for its method. check_decodable()
 * gives the reason for a refusal, and make_decoder() falls back on it for a method it has no case
 * for. The list in decodable() and the cases in make_decoder() must be changed together: a method
 * added only to the first would pass the check and then fail here.
 */
#include "install/zip/compression_method.h"

namespace quenlark::zip {

namespace {

// Names of methods that archives may carry but this reader does not decode.
const char* unsupported_method_name(std::uint16_t id) {
    switch (id) {
        case 1:
            return "Shrink";
        case 2:
        case 3:
        case 4:
        case 5:
            return "Reduce";
        case 6:
            return "Implode";
        case 10:
            return "PKWARE DCL Implode";
        case 18:
            return "IBM TERSE";
        case 19:
            return "IBM LZ77";
        case 20:
            return "Zstandard (pre-6.3.8 id)";
        case 94:
            return "MP3";
        case 96:
            return "JPEG";
        case 97:
            return "WavPack";
        case 98:
            return "PPMd";
        default:
            // No name known; the message then gives the number alone.
            return nullptr;
    }
}

bool decodable(std::uint16_t id) {
    switch (id) {
        case method::kStored:
        case method::kDeflate:
        case method::kDeflate64:
        case method::kBzip2:
        case method::kLzma:
        case method::kZstd:
        case method::kXz:
            return true;
        default:
            return false;
    }
}

}  // namespace

Result<void> check_decodable(const ZipEntry& entry) {
    // Tested before the method, because an encrypted entry may carry an ordinary method such as 8
    // and would otherwise pass as decodable.
    if ((entry.flags & (flag::kEncrypted | flag::kStrongEncryption)) ||
        entry.method == method::kAes) {
        return fail("the entry is encrypted, and encrypted entries are not supported");
    }
    if (decodable(entry.method)) return {};
    // Method 98 gives "unsupported compression method 98 (PPMd)", method 7 just "unsupported
    // compression method 7".
    std::string text = "unsupported compression method " + std::to_string(entry.method);
    if (const char* name = unsupported_method_name(entry.method)) {
        text += std::string(" (") + name + ")";
    }
    return fail(text);
}

// Looks at the method alone for those listed, not at the encryption flags, so check_decodable()
// has to come first.
Result<std::unique_ptr<Decoder>> make_decoder(const ZipEntry& entry) {
    switch (entry.method) {
        case method::kStored:
            return make_stored_decoder();
        case method::kDeflate:
            return make_deflate_decoder();
        case method::kDeflate64:
            return make_deflate64_decoder();
        case method::kBzip2:
            return make_bzip2_decoder();
        case method::kLzma:
            return make_lzma_decoder(entry.uncompressed_size, entry.flags & flag::kLzmaEndMarker);
        case method::kZstd:
            return make_zstd_decoder();
        case method::kXz:
            return make_xz_decoder(entry.uncompressed_size);
        default: {
            // Reuses the detailed message; the plain text covers a method that decodable() accepts
            // but this switch lacks.
            auto checked = check_decodable(entry);
            return fail(checked.ok() ? "unsupported compression method" : checked.error());
        }
    }
}

}  // namespace quenlark::zip

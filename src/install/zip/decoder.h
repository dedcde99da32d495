#pragma once
// A streaming decompressor for one entry's data. The caller hands in compressed bytes in
// pieces and drains decompressed bytes through a buffer of its own; no decoder needs the
// whole entry in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "platform/result.h"

namespace quenlark::zip {

struct DecodeStep {
    std::size_t consumed = 0;  // bytes taken from the input
    std::size_t produced = 0;  // bytes written to the output
    bool finished = false;     // the compressed stream has ended
};

class Decoder {
public:
    virtual ~Decoder() = default;
    // `last` says that no input follows the given bytes. Errors name the cause as the
    // decompression library puts it.
    virtual Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                                      std::span<std::byte> output) = 0;
};

// A decoder whose library state is set up by its `init()`, which may fail.
template <typename ConcreteDecoder, typename... Args>
Result<std::unique_ptr<Decoder>> make_initialised(Args&&... args) {
    auto decoder = std::make_unique<ConcreteDecoder>(std::forward<Args>(args)...);
    auto ready = decoder->init();
    if (!ready) return fail(ready);
    return std::unique_ptr<Decoder>(std::move(decoder));
}

// One per method; each is implemented in its own file.
std::unique_ptr<Decoder> make_stored_decoder();
// Method 8: ISA-L's inflate where the build has ISA-L, else zlib's.
Result<std::unique_ptr<Decoder>> make_deflate_decoder();
Result<std::unique_ptr<Decoder>> make_zlib_deflate_decoder();
// Only in builds with ISA-L.
std::unique_ptr<Decoder> make_isal_deflate_decoder();
std::unique_ptr<Decoder> make_deflate64_decoder();
Result<std::unique_ptr<Decoder>> make_bzip2_decoder();
// The ZIP LZMA stream ends with an end marker when the entry is flagged so (flag bit 1),
// otherwise at the entry's uncompressed size.
std::unique_ptr<Decoder> make_lzma_decoder(std::uint64_t uncompressed_size, bool end_marker);
Result<std::unique_ptr<Decoder>> make_zstd_decoder();
// The memory an XZ stream may ask for grows with the entry's declared size.
Result<std::unique_ptr<Decoder>> make_xz_decoder(std::uint64_t uncompressed_size);

}  // namespace quenlark::zip

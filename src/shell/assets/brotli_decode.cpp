/*
 * Decodes a complete in-memory Brotli stream into a buffer that grows until the output fits.
 * Truncated, corrupt or overlong input gives an error, not partial output.
 */
#include "shell/assets/brotli_decode.h"

#include <brotli/decode.h>

#include <memory>

namespace quenlark::shell {

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) return fail("cannot create a Brotli decoder");

    // A first guess: 1000 bytes in gives 5024 out. The constant keeps the size above zero, which
    // the doubling below relies on.
    std::vector<std::uint8_t> out(stream.size() * 4 + 1024);
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    std::size_t written = 0;
    for (;;) {
        // Worked out anew each round, because growing the buffer may move it; written marks where
        // output resumes.
        std::size_t available_out = out.size() - written;
        std::uint8_t* next_out = out.data() + written;
        auto state = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                   &available_out, &next_out, nullptr);
        written = out.size() - available_out;
        if (state == BROTLI_DECODER_RESULT_SUCCESS) {
            if (available_in != 0) return fail("Brotli stream followed by extra bytes");
            out.resize(written);
            return out;
        }
        if (state == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            out.resize(out.size() * 2);
            continue;
        }
        // The whole input was offered at the first call, so wanting more means it ended early.
        if (state == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
            return fail("Brotli stream is truncated");
        return fail(std::string("Brotli stream is corrupt: ") +
                    BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
}

}  // namespace quenlark::shell

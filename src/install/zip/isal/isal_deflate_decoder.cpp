#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "install/zip/decoder.h"

namespace quenlark::zip {

namespace {

std::string isal_error_text(int status) {
    switch (status) {
        case ISAL_INVALID_BLOCK:
            return "invalid deflate block";
        case ISAL_INVALID_SYMBOL:
            return "invalid deflate symbol";
        case ISAL_INVALID_LOOKBACK:
            return "invalid distance too far back";
        case ISAL_NEED_DICT:
            return "the stream needs a preset dictionary";
        default:
            return "inflate error " + std::to_string(status);
    }
}

std::uint32_t clamp(std::size_t size) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
}

// Method 8 through ISA-L's streaming inflate, raw (no wrapper, no checksum: the entry
// reader checks the CRC-32 itself). The state is large (its own window), so it lives on
// the heap with the decoder.
class IsalDeflateDecoder final : public Decoder {
public:
    IsalDeflateDecoder() {
        isal_inflate_init(&m_state);
        m_state.crc_flag = ISAL_DEFLATE;
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool,
                              std::span<std::byte> output) override {
        m_state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<std::byte*>(input.data()));
        m_state.avail_in = clamp(input.size());
        m_state.next_out = reinterpret_cast<std::uint8_t*>(output.data());
        m_state.avail_out = clamp(output.size());
        int status = isal_inflate(&m_state);
        if (status < 0) return fail(isal_error_text(status));
        return DecodeStep{clamp(input.size()) - m_state.avail_in,
                          clamp(output.size()) - m_state.avail_out,
                          m_state.block_state == ISAL_BLOCK_FINISH};
    }

private:
    inflate_state m_state{};
};

}  // namespace

std::unique_ptr<Decoder> make_isal_deflate_decoder() {
    return std::make_unique<IsalDeflateDecoder>();
}

// ISA-L decodes Deflate about twice as fast as zlib with the same output (bench/zip).
Result<std::unique_ptr<Decoder>> make_deflate_decoder() { return make_isal_deflate_decoder(); }

}  // namespace quenlark::zip

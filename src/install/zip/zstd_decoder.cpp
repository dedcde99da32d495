#include <zstd.h>

#include "install/zip/decoder.h"

namespace quenlark::zip {

namespace {

// Method 93 through libzstd's streaming decoder. An entry may hold several frames; it
// ends cleanly only when the input ends at a frame boundary.
class ZstdDecoder final : public Decoder {
public:
    ~ZstdDecoder() override { ZSTD_freeDStream(m_stream); }

    Result<void> init() {
        m_stream = ZSTD_createDStream();
        if (m_stream == nullptr) return Error{"out of memory"};
        return {};
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        if (input.empty() && last && m_between_frames) return DecodeStep{0, 0, true};
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        ZSTD_outBuffer out{output.data(), output.size(), 0};
        std::size_t hint = ZSTD_decompressStream(m_stream, &out, &in);
        if (ZSTD_isError(hint)) return Error{ZSTD_getErrorName(hint)};
        m_between_frames = hint == 0;
        return DecodeStep{in.pos, out.pos, m_between_frames && last && in.pos == in.size};
    }

private:
    ZSTD_DStream* m_stream = nullptr;
    bool m_between_frames = false;  // the last frame is complete and flushed
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_zstd_decoder() {
    auto decoder = std::make_unique<ZstdDecoder>();
    auto ready = decoder->init();
    if (!ready) return Error{ready.error()};
    return std::unique_ptr<Decoder>(std::move(decoder));
}

}  // namespace quenlark::zip

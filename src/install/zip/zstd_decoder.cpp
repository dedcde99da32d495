#include <zstd.h>

#include <utility>

#include "install/zip/decoder.h"

namespace quenlark::zip {

namespace {

// Archives hold thousands of small entries, and setting up a fresh context costs more than
// decoding a small one: each thread keeps one idle context for the next entry.
struct IdleStream {
    ZSTD_DStream* stream = nullptr;
    ~IdleStream() { ZSTD_freeDStream(stream); }
};
thread_local IdleStream idle;

ZSTD_DStream* take_stream() {
    ZSTD_DStream* stream = std::exchange(idle.stream, nullptr);
    if (stream == nullptr) return ZSTD_createDStream();
    ZSTD_DCtx_reset(stream, ZSTD_reset_session_only);
    return stream;
}

void give_back(ZSTD_DStream* stream) {
    if (idle.stream == nullptr) {
        idle.stream = stream;
    } else {
        ZSTD_freeDStream(stream);
    }
}

// Method 93 through libzstd's streaming decoder. An entry may hold several frames; it
// ends cleanly only when the input ends at a frame boundary.
class ZstdDecoder final : public Decoder {
public:
    ~ZstdDecoder() override {
        if (m_stream != nullptr) give_back(m_stream);
    }

    Result<void> init() {
        m_stream = take_stream();
        if (m_stream == nullptr) return fail("out of memory");
        return {};
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        if (input.empty() && last && m_between_frames) return DecodeStep{0, 0, true};
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        ZSTD_outBuffer out{output.data(), output.size(), 0};
        std::size_t hint = ZSTD_decompressStream(m_stream, &out, &in);
        if (ZSTD_isError(hint)) return fail(ZSTD_getErrorName(hint));
        m_between_frames = hint == 0;
        return DecodeStep{in.pos, out.pos, m_between_frames && last && in.pos == in.size};
    }

private:
    ZSTD_DStream* m_stream = nullptr;
    bool m_between_frames = false;  // the last frame is complete and flushed
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_zstd_decoder() { return make_initialised<ZstdDecoder>(); }

}  // namespace quenlark::zip

#include "install/zip/liblzma_stream.h"

namespace quenlark::zip {

namespace {

// Method 95: the entry holds a complete .xz stream (or several, concatenated).
class XzDecoder final : public Decoder {
public:
    Result<void> init() {
        lzma_ret status = lzma_stream_decoder(m_stream.get(), UINT64_MAX, LZMA_CONCATENATED);
        if (status != LZMA_OK) return Error{lzma_error_text(status)};
        return {};
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        return m_stream.code(input, last, output);
    }

private:
    LiblzmaStream m_stream;
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_xz_decoder() {
    auto decoder = std::make_unique<XzDecoder>();
    auto ready = decoder->init();
    if (!ready) return Error{ready.error()};
    return std::unique_ptr<Decoder>(std::move(decoder));
}

}  // namespace quenlark::zip

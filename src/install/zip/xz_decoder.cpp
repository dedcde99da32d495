#include <algorithm>

#include "install/zip/liblzma_stream.h"

namespace quenlark::zip {

namespace {

// Method 95: the entry holds a complete .xz stream (or several, concatenated).
class XzDecoder final : public Decoder {
public:
    explicit XzDecoder(std::uint64_t uncompressed_size) : m_size(uncompressed_size) {}

    Result<void> init() {
        lzma_ret status = lzma_stream_decoder(m_stream.get(), memory_limit(), LZMA_CONCATENATED);
        if (status != LZMA_OK) return fail(lzma_error_text(status));
        return {};
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        return m_stream.code(input, last, output);
    }

private:
    // A stream's headers ask for its dictionary before any data, so a few bytes could ask
    // for gigabytes. Room for the largest standard preset, and beyond that only as much
    // as the entry's declared size could ever use.
    std::uint64_t memory_limit() const {
        constexpr std::uint64_t kPresetRoom = 96u << 20;
        return kPresetRoom + std::min<std::uint64_t>(m_size, std::uint64_t{4} << 30);
    }

    std::uint64_t m_size;
    LiblzmaStream m_stream;
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_xz_decoder(std::uint64_t uncompressed_size) {
    return make_initialised<XzDecoder>(uncompressed_size);
}

}  // namespace quenlark::zip

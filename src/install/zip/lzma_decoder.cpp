// Method 14: a small ZIP header (APPNOTE 5.8.8: version, properties size, properties) in
// front of a raw LZMA stream.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "install/zip/byte_order.h"
#include "install/zip/liblzma_stream.h"

namespace quenlark::zip {

namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kPropertiesSize = 5;

class LzmaDecoder final : public Decoder {
public:
    LzmaDecoder(std::uint64_t uncompressed_size, bool end_marker)
        : m_size(uncompressed_size), m_end_marker(end_marker) {}

    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        std::size_t taken = 0;
        if (!m_started) {
            taken = collect_header(input);
            if (m_header_length < m_header.size()) {
                if (last) return fail("the LZMA header is cut short");
                return DecodeStep{taken, 0, false};
            }
            auto started = start();
            if (!started) return fail(started);
        }
        auto step = m_stream.code(input.subspan(taken), last, output);
        if (!step) return step;
        step->consumed += taken;
        return step;
    }

private:
    std::size_t collect_header(std::span<const std::byte> input) {
        std::size_t count = std::min(input.size(), m_header.size() - m_header_length);
        std::memcpy(m_header.data() + m_header_length, input.data(), count);
        m_header_length += count;
        return count;
    }

    // A stream flagged to carry an end marker runs to it (the reader then checks the size);
    // any other stops at the entry's size. Telling liblzma both at once (LZMA1EXT with
    // ALLOW_EOPM) is avoided: liblzma 5.4.1 then rejects valid streams whose last bytes
    // arrive in small pieces.
    Result<void> start() {
        if (load_u16(m_header, 2) != kPropertiesSize) {
            return fail("unsupported LZMA properties size");
        }
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        auto properties = std::span(m_header).subspan(kHeaderSize, kPropertiesSize);
        lzma_ret status = lzma_properties_decode(
            &filters[0], nullptr, reinterpret_cast<const std::uint8_t*>(properties.data()),
            properties.size());
        if (status != LZMA_OK) return fail(lzma_error_text(status));
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // The dictionary is allocated whole at the start, and a few header bytes may ask
        // for 4 GiB. Matches only reach back into the entry's own output, so a dictionary
        // larger than the declared size is never used.
        std::uint64_t useful = std::max<std::uint64_t>(m_size, LZMA_DICT_SIZE_MIN);
        options->dict_size =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(options->dict_size, useful));
        if (!m_end_marker) {
            filters[0].id = LZMA_FILTER_LZMA1EXT;
            options->ext_flags = 0;
            lzma_set_ext_size(*options, m_size);
        }
        status = lzma_raw_decoder(m_stream.get(), filters);
        std::free(options);
        if (status != LZMA_OK) return fail(lzma_error_text(status));
        m_started = true;
        return {};
    }

    std::uint64_t m_size;
    bool m_end_marker;
    std::array<std::byte, kHeaderSize + kPropertiesSize> m_header{};
    std::size_t m_header_length = 0;
    bool m_started = false;
    LiblzmaStream m_stream;
};

}  // namespace

std::unique_ptr<Decoder> make_lzma_decoder(std::uint64_t uncompressed_size, bool end_marker) {
    return std::make_unique<LzmaDecoder>(uncompressed_size, end_marker);
}

}  // namespace quenlark::zip

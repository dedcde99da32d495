/*
 * Decodes raw Deflate piece by piece with zlib. init() has to succeed before decode(); from then
 * on m_stream keeps the window and bit position between calls, while the buffers may change each
 * time. The `last` flag goes unused because a Deflate stream marks its own end.
 */
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "install/zip/decoder.h"

namespace quenlark::zip {

namespace {

// Method 8 through zlib's raw inflate (no zlib or gzip wrapper).
class DeflateDecoder final : public Decoder {
public:
    // Also runs after a failed init(): m_stream starts zeroed, and inflateEnd merely returns an
    // error for a stream without state.
    ~DeflateDecoder() override { inflateEnd(&m_stream); }

    Result<void> init() {
        // Negative window bits select raw Deflate; MAX_WBITS gives the 32 KiB window that the
        // longest distances need.
        int status = inflateInit2(&m_stream, -MAX_WBITS);
        if (status != Z_OK) return fail(describe(status));
        return {};
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool,
                              std::span<std::byte> output) override {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(input.data()));
        // zlib counts in uInt, so a larger span is offered only in part and the caller passes the
        // remainder again.
        m_stream.avail_in = clamp(input.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(output.data());
        m_stream.avail_out = clamp(output.size());
        int status = inflate(&m_stream, Z_NO_FLUSH);
        DecodeStep step;
        // Measured from the clamped size, the amount zlib was offered; the full size would count
        // bytes it never saw as consumed.
        step.consumed = clamp(input.size()) - m_stream.avail_in;
        step.produced = clamp(output.size()) - m_stream.avail_out;
        step.finished = status == Z_STREAM_END;
        // Z_BUF_ERROR only means that no progress was possible with these buffers.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            return fail(describe(status));
        }
        return step;
    }

private:
    static uInt clamp(std::size_t size) {
        return static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    }

    std::string describe(int status) const {
        // zlib's own message names the exact data error, so it goes before the texts made from the
        // status.
        if (m_stream.msg != nullptr) return m_stream.msg;
        if (status == Z_MEM_ERROR) return "out of memory";
        return "zlib error " + std::to_string(status);
    }

    z_stream m_stream{};
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_zlib_deflate_decoder() {
    return make_initialised<DeflateDecoder>();
}

}  // namespace quenlark::zip

/*
 * Adapts libbz2's streaming decompressor to the Decoder interface. The factory runs init() before
 * handing the object out, so decode() works on a stream that is set up. Between calls the library
 * keeps its progress in m_stream; the buffers belong to the caller and are pointed to afresh each
 * time.
 */
#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "install/zip/decoder.h"

namespace quenlark::zip {

namespace {

// libbz2 has no message table of its own for the streaming interface.
std::string bzip2_error_text(int status) {
    switch (status) {
        case BZ_DATA_ERROR:
            return "bzip2 data is corrupt";
        case BZ_DATA_ERROR_MAGIC:
            return "not a bzip2 stream";
        case BZ_MEM_ERROR:
            return "out of memory";
        case BZ_PARAM_ERROR:
            return "bzip2 parameter error";
        case BZ_CONFIG_ERROR:
            return "libbz2 is misconfigured";
        default:
            return "bzip2 error " + std::to_string(status);
    }
}

// libbz2 counts in unsigned int, so a larger span is offered only in part and the rest shows up as
// not consumed.
unsigned clamp(std::size_t size) {
    return static_cast<unsigned>(std::min<std::size_t>(size, UINT_MAX));
}

// Method 12 through libbz2.
class Bzip2Decoder final : public Decoder {
public:
    ~Bzip2Decoder() override {
        // Only a stream whose init succeeded has library state to release.
        if (m_ready) BZ2_bzDecompressEnd(&m_stream);
    }

    Result<void> init() {
        int status = BZ2_bzDecompressInit(&m_stream, 0, 0);
        if (status != BZ_OK) return fail(bzip2_error_text(status));
        m_ready = true;
        return {};
    }

    Result<DecodeStep> decode(std::span<const std::byte> input, bool,
                              std::span<std::byte> output) override {
        m_stream.next_in = reinterpret_cast<char*>(const_cast<std::byte*>(input.data()));
        m_stream.avail_in = clamp(input.size());
        m_stream.next_out = reinterpret_cast<char*>(output.data());
        m_stream.avail_out = clamp(output.size());
        int status = BZ2_bzDecompress(&m_stream);
        if (status != BZ_OK && status != BZ_STREAM_END) return fail(bzip2_error_text(status));
        // The library counts down what is left: 100 bytes offered and 30 left means 70 consumed.
        // Input that stops short gives no error here, just a step that is not finished.
        return DecodeStep{clamp(input.size()) - m_stream.avail_in,
                          clamp(output.size()) - m_stream.avail_out, status == BZ_STREAM_END};
    }

private:
    bz_stream m_stream{};
    bool m_ready = false;
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_bzip2_decoder() { return make_initialised<Bzip2Decoder>(); }

}  // namespace quenlark::zip

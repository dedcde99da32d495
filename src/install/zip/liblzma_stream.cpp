/*
 * Runs liblzma one buffer pair at a time and turns each result into a DecodeStep or an error text.
 * The owning decoder first sets up a coder through get(); after that m_stream carries the decoding
 * state from call to call, while the buffers are lent afresh for each one.
 */
#include "install/zip/liblzma_stream.h"

namespace quenlark::zip {

std::string lzma_error_text(lzma_ret status) {
    switch (status) {
        case LZMA_MEM_ERROR:
            return "out of memory";
        case LZMA_MEMLIMIT_ERROR:
            return "the stream needs more memory than allowed";
        case LZMA_FORMAT_ERROR:
            return "not an xz stream";
        case LZMA_OPTIONS_ERROR:
            return "unsupported compression options";
        case LZMA_DATA_ERROR:
            return "compressed data is corrupt";
        case LZMA_BUF_ERROR:
            return "the compressed data ends early";
        case LZMA_UNSUPPORTED_CHECK:
            return "unsupported integrity check";
        default:
            return "liblzma error " + std::to_string(static_cast<int>(status));
    }
}

Result<DecodeStep> LiblzmaStream::code(std::span<const std::byte> input, bool last,
                                       std::span<std::byte> output) {
    m_stream.next_in = reinterpret_cast<const std::uint8_t*>(input.data());
    m_stream.avail_in = input.size();
    m_stream.next_out = reinterpret_cast<std::uint8_t*>(output.data());
    m_stream.avail_out = output.size();
    // Once `last` has been true it must stay true, with the unread input passed again in full:
    // liblzma refuses a changed action or input size after LZMA_FINISH. Concatenated .xz input
    // reports LZMA_STREAM_END only under LZMA_FINISH.
    lzma_ret status = lzma_code(&m_stream, last ? LZMA_FINISH : LZMA_RUN);
    // lzma_code lowers both avail counts as it works: 100 bytes offered with 30 left over means 70
    // consumed.
    DecodeStep step{input.size() - m_stream.avail_in, output.size() - m_stream.avail_out,
                    status == LZMA_STREAM_END};
    // LZMA_BUF_ERROR only says that no progress was possible; that is a truncation only
    // when no more input can come.
    if (status == LZMA_OK || status == LZMA_STREAM_END) return step;
    if (status == LZMA_BUF_ERROR && !last) return step;
    return fail(lzma_error_text(status));
}

}  // namespace quenlark::zip

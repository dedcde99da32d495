#pragma once
// What the LZMA and XZ decoders share: one liblzma stream driven through our buffers, and
// liblzma's result codes in words.

#include <lzma.h>

#include <string>

#include "install/zip/decoder.h"

namespace quenlark::zip {

std::string lzma_error_text(lzma_ret status);

class LiblzmaStream {
public:
    LiblzmaStream() = default;
    LiblzmaStream(const LiblzmaStream&) = delete;
    LiblzmaStream& operator=(const LiblzmaStream&) = delete;
    ~LiblzmaStream() { lzma_end(&m_stream); }

    lzma_stream* get() { return &m_stream; }
    // One pass of lzma_code; LZMA_FINISH once the input is known to be complete.
    Result<DecodeStep> code(std::span<const std::byte> input, bool last,
                            std::span<std::byte> output);

private:
    lzma_stream m_stream = LZMA_STREAM_INIT;
};

}  // namespace quenlark::zip

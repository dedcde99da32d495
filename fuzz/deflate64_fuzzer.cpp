// Raw Deflate64 streams through the decoder. The decoder must stay inside the buffers it is
// given, always move on (or fail, or finish) once no more input can come, and decode the
// same bytes with the same outcome however its input and output are cut into pieces.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "install/zip/decoder.h"

using namespace quenlark;

namespace {

// Decoding stops here; a few bytes of Deflate64 may stand for gigabytes. Twice the
// decoder's own buffer (the window and 64 KiB in front of it), so that the window's slide
// is fuzzed too.
constexpr std::size_t kOutputCap = 256u << 10;

struct Outcome {
    std::vector<std::byte> bytes;
    bool finished = false;
    bool failed = false;
    std::string error;
};

Outcome decode_in_pieces(std::span<const std::byte> stream, std::size_t input_piece,
                         std::size_t output_piece) {
    auto decoder = zip::make_deflate64_decoder();
    Outcome outcome;
    std::vector<std::byte> output(output_piece);
    std::size_t position = 0;
    std::vector<std::byte> held;  // bytes handed in but not yet taken
    while (outcome.bytes.size() < kOutputCap) {
        std::size_t fresh = std::min(input_piece, stream.size() - position);
        held.insert(held.end(), stream.begin() + position, stream.begin() + position + fresh);
        position += fresh;
        bool last = position == stream.size();
        auto step = decoder->decode(held, last, output);
        if (!step) {
            outcome.failed = true;
            outcome.error = step.error();
            return outcome;
        }
        FUZZ_CHECK(step->consumed <= held.size(), "took %zu of %zu bytes", step->consumed,
                   held.size());
        FUZZ_CHECK(step->produced <= output.size(), "wrote %zu into %zu bytes", step->produced,
                   output.size());
        held.erase(held.begin(), held.begin() + step->consumed);
        outcome.bytes.insert(outcome.bytes.end(), output.begin(), output.begin() + step->produced);
        if (step->finished) {
            outcome.finished = true;
            auto after = decoder->decode(held, last, output);
            FUZZ_CHECK(!after || after->produced == 0, "a finished stream gave more bytes");
            return outcome;
        }
        // With every byte handed in and room to write, a call that neither takes, gives,
        // finishes nor fails would leave its caller waiting for ever.
        FUZZ_CHECK(!last || step->consumed > 0 || step->produced > 0,
                   "no progress at the end of input");
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the piece sizes of the second decoding.
    std::size_t input_piece = 1 + data[0] % 64;
    std::size_t output_piece = 1 + data[1] % 200;
    auto stream = std::as_bytes(std::span(data + 2, size - 2));

    Outcome whole = decode_in_pieces(stream, stream.size() + 1, kOutputCap);
    Outcome pieces = decode_in_pieces(stream, input_piece, output_piece);

    std::size_t common = std::min(whole.bytes.size(), pieces.bytes.size());
    FUZZ_CHECK(std::equal(whole.bytes.begin(), whole.bytes.begin() + common, pieces.bytes.begin()),
               "the decoded bytes depend on how the stream was cut");
    bool whole_complete = whole.bytes.size() < kOutputCap;
    bool pieces_complete = pieces.bytes.size() < kOutputCap;
    if (whole_complete && pieces_complete) {
        FUZZ_CHECK(whole.finished == pieces.finished && whole.failed == pieces.failed,
                   "outcomes differ: whole '%s', pieces '%s'", whole.error.c_str(),
                   pieces.error.c_str());
        // A failing call hands back no bytes, so only finished streams compare in length.
        if (whole.finished) {
            FUZZ_CHECK(whole.bytes.size() == pieces.bytes.size(), "lengths %zu and %zu differ",
                       whole.bytes.size(), pieces.bytes.size());
        }
    }
    return 0;
}

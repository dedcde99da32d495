#include <algorithm>
#include <cstring>

#include "install/zip/decoder.h"

namespace quenlark::zip {

namespace {

// Method 0: the data is the entry itself, ending with the compressed bytes.
class StoredDecoder final : public Decoder {
public:
    Result<DecodeStep> decode(std::span<const std::byte> input, bool last,
                              std::span<std::byte> output) override {
        std::size_t count = std::min(input.size(), output.size());
        if (count > 0) std::memcpy(output.data(), input.data(), count);
        return DecodeStep{count, count, last && count == input.size()};
    }
};

}  // namespace

std::unique_ptr<Decoder> make_stored_decoder() { return std::make_unique<StoredDecoder>(); }

}  // namespace quenlark::zip

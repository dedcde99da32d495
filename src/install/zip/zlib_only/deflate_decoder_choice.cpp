#include "install/zip/decoder.h"

namespace quenlark::zip {

// Builds without ISA-L decode Deflate with zlib.
Result<std::unique_ptr<Decoder>> make_deflate_decoder() { return make_zlib_deflate_decoder(); }

}  // namespace quenlark::zip

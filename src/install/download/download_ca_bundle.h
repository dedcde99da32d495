#pragma once
// The certificate roots the download trusts: the build machine's CA bundle plus the
// deployment's extra CA file, compiled in (PEM text).

#include <string_view>

namespace quenlark::install {

std::string_view compiled_ca_bundle();

}  // namespace quenlark::install

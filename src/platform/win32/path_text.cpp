#include "platform/utf8.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {

// Windows paths are UTF-16 and may hold unpaired surrogates.
std::string path_text(const std::filesystem::path& path) { return narrow(path.native()); }

}  // namespace quenlark::platform

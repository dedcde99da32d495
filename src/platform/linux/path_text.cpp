#include "platform/utf8.h"

namespace quenlark::platform {

// Linux paths are bytes, by convention UTF-8.
std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

}  // namespace quenlark::platform

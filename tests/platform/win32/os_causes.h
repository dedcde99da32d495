#pragma once
// How this OS words the causes that the shared suites provoke.

#include <string>

#include "platform/win32/os_error.h"

namespace quenlark::testing_support {

inline std::string missing_directory_cause() { return platform::error_text(ERROR_PATH_NOT_FOUND); }
inline std::string missing_file_cause() { return platform::error_text(ERROR_FILE_NOT_FOUND); }

}  // namespace quenlark::testing_support

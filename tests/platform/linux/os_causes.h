#pragma once
// How this OS words the causes that the shared suites provoke.

#include <string>

namespace quenlark::testing_support {

inline std::string missing_directory_cause() { return "No such file or directory"; }
inline std::string missing_file_cause() { return "No such file or directory"; }

}  // namespace quenlark::testing_support

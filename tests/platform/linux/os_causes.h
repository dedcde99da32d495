#pragma once
// How this OS words the causes that the shared suites provoke.

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/os_error.h"

namespace quenlark::testing_support {

inline std::string missing_directory_cause() { return "No such file or directory"; }
inline std::string missing_file_cause() { return "No such file or directory"; }

// The causes the user is told as a full disk (a spent quota is one), and one that is not.
inline std::vector<Error> full_disk_causes() {
    return {platform::os_error(ENOSPC), platform::os_error(EDQUOT)};
}
inline std::vector<std::error_code> full_disk_codes() {
    return {std::make_error_code(std::errc::no_space_on_device),
            std::error_code(EDQUOT, std::generic_category()),
            std::error_code(EDQUOT, std::system_category())};
}
inline Error other_cause() { return platform::os_error(EACCES); }
inline std::error_code other_code() { return std::make_error_code(std::errc::permission_denied); }

}  // namespace quenlark::testing_support

#pragma once
// How this OS words the causes that the shared suites provoke.

#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/os_error.h"

namespace quenlark::testing_support {

inline std::string missing_directory_cause() { return platform::error_text(ERROR_PATH_NOT_FOUND); }
inline std::string missing_file_cause() { return platform::error_text(ERROR_FILE_NOT_FOUND); }

// The causes the user is told as a full disk (a spent quota is one), and one that is not.
inline std::vector<Error> full_disk_causes() {
    return {platform::os_error(ERROR_DISK_FULL), platform::os_error(ERROR_HANDLE_DISK_FULL),
            platform::os_error(platform::kDiskQuotaExceeded)};
}
inline std::vector<std::error_code> full_disk_codes() {
    return {std::make_error_code(std::errc::no_space_on_device),
            std::error_code(ERROR_DISK_FULL, std::system_category()),
            std::error_code(platform::kDiskQuotaExceeded, std::system_category())};
}
inline Error other_cause() { return platform::os_error(ERROR_ACCESS_DENIED); }
inline std::error_code other_code() {
    return std::error_code(ERROR_ACCESS_DENIED, std::system_category());
}

}  // namespace quenlark::testing_support

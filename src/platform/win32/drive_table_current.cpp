#include <windows.h>

#include "platform/drive_table.h"

namespace quenlark::platform {

// The letters the system lists, C: to Z:; whether a root can be reached is asked later.
DriveTable DriveTable::current() {
    DWORD present = ::GetLogicalDrives();
    std::vector<Drive> drives;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if ((present & (1u << (letter - 'A'))) == 0) continue;
        drives.push_back({letter, std::filesystem::path(std::string{letter, ':', '\\'})});
    }
    return DriveTable(std::move(drives));
}

}  // namespace quenlark::platform

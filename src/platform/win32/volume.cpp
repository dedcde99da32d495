#include "platform/volume.h"

#include <windows.h>

#include <array>

#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {
namespace {

// MAX_PATH + 1 units, as the volume name query is documented to need at most.
constexpr DWORD kVolumeNameUnits = MAX_PATH + 1;

}  // namespace

bool path_exists(const std::filesystem::path& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<std::uint64_t> free_bytes(const std::filesystem::path& path) {
    ULARGE_INTEGER available{}, total{}, free{};
    if (!::GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free)) return last_error();
    return static_cast<std::uint64_t>(available.QuadPart);
}

std::optional<std::string> volume_label(const std::filesystem::path& path) {
    std::array<wchar_t, kVolumeNameUnits> name{};
    std::array<wchar_t, kVolumeNameUnits> file_system{};
    DWORD serial = 0, max_component = 0, flags = 0;
    if (!::GetVolumeInformationW(path.c_str(), name.data(), kVolumeNameUnits, &serial,
                                 &max_component, &flags, file_system.data(), kVolumeNameUnits)) {
        return std::nullopt;
    }
    // The whole buffer is the label less its trailing NULs; spaces in it stay.
    std::wstring_view label(name.data(), name.size());
    while (!label.empty() && label.back() == L'\0') label.remove_suffix(1);
    if (label.empty()) return std::nullopt;
    return narrow(label);
}

}  // namespace quenlark::platform

/*
 * Finds the user's desktop, start menu and log folders. The first two go through the shared
 * fallback order, fed with lookups that ask the real shell and environment; the log folder asks
 * the shell alone. A lookup that fails yields none, without a cause.
 */
#include "platform/known_folders.h"

#include <windows.h>
// The shell's headers need windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/folder_fallbacks.h"
#include "platform/win32/known_folder.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR found = nullptr;
    HRESULT result = ::SHGetKnownFolderPath(id, 0, nullptr, &found);
    std::optional<std::filesystem::path> path;
    // The path copies the text, because the shell's buffer is freed next whether or not the call
    // succeeded.
    if (SUCCEEDED(result) && found != nullptr) path = std::filesystem::path(found);
    ::CoTaskMemFree(found);
    return path;
}

namespace {

std::optional<std::filesystem::path> shell_folder(KnownFolder folder) {
    return known_folder(folder == KnownFolder::Desktop     ? FOLDERID_Desktop
                        : folder == KnownFolder::StartMenu ? FOLDERID_StartMenu
                                                           : FOLDERID_RoamingAppData);
}

// Unset, empty or not valid UTF-16 (an unpaired surrogate) counts as not available. An empty
// value would put the folder below whatever the current directory happens to be.
std::optional<std::filesystem::path> profile_variable(ProfileVariable variable) {
    const wchar_t* name = variable == ProfileVariable::UserProfile ? L"USERPROFILE" : L"APPDATA";
    DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    // This count includes the terminating null: 0 means unset, 1 means empty.
    if (needed <= 1) return std::nullopt;
    std::wstring value(needed, L'\0');
    DWORD length = ::GetEnvironmentVariableW(name, value.data(), needed);
    // On success the length leaves out the null, so a value of 10 characters gives needed 11 and
    // length 10. A length of needed or more means the value grew between the two calls.
    if (length == 0 || length >= needed) return std::nullopt;
    value.resize(length);
    if (widen(narrow(value)) != value) return std::nullopt;
    return std::filesystem::path(value);
}

const FolderSources kSystemSources{shell_folder, profile_variable};

}  // namespace

std::optional<std::filesystem::path> desktop_folder() {
    return desktop_folder_from(kSystemSources);
}

std::optional<std::filesystem::path> log_folder() {
    if (auto local = known_folder(FOLDERID_LocalAppData)) return *local / "Quenlark" / "Logs";
    return std::nullopt;
}

std::optional<std::filesystem::path> start_menu_folder() {
    return start_menu_folder_from(kSystemSources);
}

}  // namespace quenlark::platform

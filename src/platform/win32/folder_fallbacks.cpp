/*
 * Takes the first source that yields a folder, asking a later one only when those before gave
 * nothing. The lookups are passed in as functions, and none is returned once they run out.
 */
#include "platform/win32/folder_fallbacks.h"

namespace quenlark::platform {
namespace {

const std::filesystem::path kStartMenuBelowAppData =
    std::filesystem::path(L"Microsoft") / L"Windows" / L"Start Menu" / L"Programs";

}  // namespace

std::optional<std::filesystem::path> desktop_folder_from(const FolderSources& sources) {
    if (auto folder = sources.known_folder(KnownFolder::Desktop)) return folder;
    // The path is only put together here; whether such a folder exists is not checked.
    if (auto profile = sources.variable(ProfileVariable::UserProfile)) return *profile / L"Desktop";
    return std::nullopt;
}

std::optional<std::filesystem::path> start_menu_folder_from(const FolderSources& sources) {
    if (auto folder = sources.known_folder(KnownFolder::StartMenu)) return folder;
    if (auto app_data = sources.known_folder(KnownFolder::RoamingAppData))
        return *app_data / kStartMenuBelowAppData;
    if (auto app_data = sources.variable(ProfileVariable::AppData))
        return *app_data / kStartMenuBelowAppData;
    return std::nullopt;
}

}  // namespace quenlark::platform

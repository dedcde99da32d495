#include "platform/app_list_entry.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kUninstallKeys =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// One key per installation: the one on C: under the plain name, any other as "Quenlark (D:)",
// so that a second drive's installation never replaces the first one's entry. The uninstaller
// passes the folder as its record spells it, so a drive letter the uninstaller was started
// through (a subst drive) does not pick another installation's key.
std::wstring entry_name(const fs::path& install_dir) {
    std::wstring drive = install_dir.root_name().wstring();
    std::transform(drive.begin(), drive.end(), drive.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    if (drive == L"C:" || drive.empty()) return L"Quenlark";
    return L"Quenlark (" + drive + L")";
}

Error registry_error(const std::string& what, LSTATUS status) {
    return fail("cannot " + what + ": " + error_text(static_cast<DWORD>(status)));
}

std::wstring install_date() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[9];
    swprintf(text, 9, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

DWORD size_in_kib(std::uint64_t bytes) {
    return static_cast<DWORD>(std::min<std::uint64_t>((bytes + 1023) / 1024, MAXDWORD));
}

class Key {
public:
    explicit Key(HKEY key) : m_key(key) {}
    ~Key() { RegCloseKey(m_key); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    LSTATUS set(const wchar_t* name, const std::wstring& text) {
        return RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    LSTATUS set(const wchar_t* name, DWORD number) {
        return RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                              sizeof number);
    }

private:
    HKEY m_key;
};

// A user's profile may have no Uninstall key until our first entry creates it. The entry
// remembers doing so, a reinstall carries that over, and only then is an empty key taken back.
constexpr const wchar_t* kMadeUninstallKey = L"QuenlarkMadeUninstallKey";

std::wstring uninstall_key_path() {
    std::wstring path = kUninstallKeys;
    path.pop_back();
    return path;
}

bool key_exists(const std::wstring& path) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool entry_made_uninstall_key(const std::wstring& entry_path) {
    DWORD made = 0, size = sizeof made;
    return RegGetValueW(HKEY_CURRENT_USER, entry_path.c_str(), kMadeUninstallKey, RRF_RT_REG_DWORD,
                        nullptr, &made, &size) == ERROR_SUCCESS &&
           made == 1;
}

// A key holding any value or entry stays.
void remove_empty_uninstall_key() {
    const std::wstring path = uninstall_key_path();
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return;
    DWORD subkeys = 0, values = 0;
    LSTATUS status = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                      &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    // RegDeleteKeyW refuses a key that has gained an entry meanwhile.
    if (status == ERROR_SUCCESS && subkeys == 0 && values == 0)
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

}  // namespace

Result<void> write_app_list_entry(const AppListEntry& entry) {
    const std::wstring name = entry_name(entry.install_dir);
    const std::wstring path = kUninstallKeys + name;
    const DWORD made_uninstall_key =
        entry_made_uninstall_key(path) || !key_exists(uninstall_key_path()) ? 1 : 0;
    // A reinstall starts from an empty key, so no value of the earlier install outlives it.
    LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return registry_error("replace the app list entry", status);
    HKEY created = nullptr;
    status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_SET_VALUE, nullptr, &created, nullptr);
    if (status != ERROR_SUCCESS) return registry_error("create the app list entry", status);
    Key key(created);

    const std::wstring uninstaller = L"\"" + entry.uninstaller.wstring() + L"\" --uninstall";
    const std::pair<const wchar_t*, std::wstring> texts[] = {
        {L"DisplayName", name},
        {L"DisplayIcon", entry.executable.wstring()},
        {L"DisplayVersion", widen(entry.version)},
        {L"Publisher", L"quenlark"},
        {L"InstallLocation", entry.install_dir.wstring()},
        {L"InstallDate", install_date()},
        {L"UninstallString", uninstaller},
        {L"QuietUninstallString", uninstaller + L" --quiet"},
    };
    const std::pair<const wchar_t*, DWORD> numbers[] = {
        {L"EstimatedSize", size_in_kib(entry.size_bytes)},
        {L"NoModify", 1},
        {L"NoRepair", 1},
        {kMadeUninstallKey, made_uninstall_key},
    };
    for (const auto& [value, text] : texts) {
        if ((status = key.set(value, text)) != ERROR_SUCCESS)
            return registry_error("write the app list entry", status);
    }
    for (const auto& [value, number] : numbers) {
        if ((status = key.set(value, number)) != ERROR_SUCCESS)
            return registry_error("write the app list entry", status);
    }
    return {};
}

Result<void> remove_app_list_entry(const fs::path& install_dir) {
    const std::wstring path = kUninstallKeys + entry_name(install_dir);
    const bool made_uninstall_key = entry_made_uninstall_key(path);
    LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return registry_error("remove the app list entry", status);
    if (made_uninstall_key) remove_empty_uninstall_key();
    return {};
}

}  // namespace quenlark::platform

/*
 * Makes a directory whose access list admits only the current user, the system and the
 * administrators. The wanted list is built first, as a security descriptor around the user's own
 * SID. A new directory is created with that descriptor; one that already exists is opened, checked
 * and given the list unless it has it already. Missing parents are created beforehand with
 * ordinary access.
 */
#include "platform/install_folder.h"

#include <windows.h>
// The security headers need windows.h first.
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/utf8.h"
#include "platform/win32/long_path.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {
namespace {

namespace fs = std::filesystem;

struct LocalFreeDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

Result<std::wstring> user_sid_text() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return last_error();
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // The call above has no buffer, so it fails by design and only reports the size needed.
    std::vector<unsigned char> buffer(size);
    bool read = size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    // Saved before CloseHandle can replace it. If the size stayed 0, the second call was skipped
    // and this is the first one's error.
    DWORD code = ::GetLastError();
    ::CloseHandle(token);
    if (!read) return os_error(code);
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return last_error();
    std::wstring sid = text;
    ::LocalFree(text);
    return sid;
}

// Full control for the user, the system and the administrators, passed on to everything
// beneath; protected, so nothing comes from the drive (whose root lets every user add and
// change folders).
Result<LocalMemory> folder_security() {
    auto sid = user_sid_text();
    if (!sid) return fail(sid);
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + *sid + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return last_error();
    // The conversion allocates with LocalAlloc, so the owner must release it with LocalFree.
    return LocalMemory(descriptor);
}

// The result points into the descriptor: it must not be freed, and is valid only as long as the
// descriptor is. Null covers a failed call, an absent list and a null list alike; same_entries
// treats null as different, so such a folder gets the list set.
PACL dacl_of(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present)
        return nullptr;
    return dacl;
}

bool is_protected(PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
           (control & SE_DACL_PROTECTED) != 0;
}

// The same entries in the same order, byte for byte.
bool same_entries(PACL a, PACL b) {
    if (!a || !b || a->AceCount != b->AceCount) return false;
    for (DWORD at = 0; at < a->AceCount; ++at) {
        void* x = nullptr;
        void* y = nullptr;
        if (!::GetAce(a, at, &x) || !::GetAce(b, at, &y)) return false;
        // Sizes are compared first so that memcmp stays within both entries.
        WORD size = static_cast<ACE_HEADER*>(x)->AceSize;
        if (size != static_cast<ACE_HEADER*>(y)->AceSize || std::memcmp(x, y, size) != 0)
            return false;
    }
    return true;
}

Error link_refused(const fs::path& dir) {
    return fail(path_text(dir) + " is a link, which is not followed");
}

Result<void> reset_security(HANDLE folder, const fs::path& dir, PSECURITY_DESCRIPTOR ours) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info)) return last_error();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return link_refused(dir);
    // CreateDirectoryW reports a plain file of that name as already existing too, so one can get
    // this far.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return os_error(ERROR_DIRECTORY);
    PSECURITY_DESCRIPTOR current = nullptr;
    PACL current_dacl = nullptr;
    DWORD code = ::GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, &current_dacl, nullptr, &current);
    if (code != ERROR_SUCCESS) return os_error(code);
    // Equal entries are not enough: without the protected flag the folder could still take on
    // entries from its parent. current_dacl points into current, so the comparison must come
    // before the LocalFree.
    bool already_ours = is_protected(current) && same_entries(current_dacl, dacl_of(ours));
    ::LocalFree(current);
    if (already_ours) return {};
    code = ::SetSecurityInfo(folder, SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, dacl_of(ours), nullptr);
    if (code != ERROR_SUCCESS) return os_error(code);
    return {};
}

// Opened, not named, so that the folder whose access list is checked is the one changed. The
// name is asked too: Wine opens a Unix link's target even so, and shows the link only there.
Result<void> take_over(const fs::path& dir, PSECURITY_DESCRIPTOR ours) {
    DWORD attributes = ::GetFileAttributesW(long_path(dir).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set and would pass for a link, so it is ruled out
    // first; the open below then reports the real error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return link_refused(dir);
    // Backup semantics are what lets CreateFileW open a directory. Opening the reparse point
    // itself lets reset_security see a link instead of its target.
    HANDLE folder = ::CreateFileW(
        long_path(dir).c_str(), READ_CONTROL | WRITE_DAC,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return last_error();
    auto reset = reset_security(folder, dir, ours);
    ::CloseHandle(folder);
    return reset;
}

}  // namespace

Result<void> prepare_install_folder(const fs::path& dir) {
    auto security = folder_security();
    if (!security) return fail(security);
    std::error_code error;
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), error);
    if (error) return fail(error.message());
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security->get(), FALSE};
    // Passing the descriptor at creation leaves no moment in which the folder exists with
    // inherited access.
    if (::CreateDirectoryW(long_path(dir).c_str(), &attributes)) return {};
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return last_error();
    return take_over(dir, security->get());
}

}  // namespace quenlark::platform

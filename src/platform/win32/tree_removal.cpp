#include "platform/tree_removal.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "platform/win32/long_path.h"
#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

namespace fs = std::filesystem;

// Each level holds a handle and a stack frame while the levels beneath it are removed.
constexpr int kDeepestLevel = 256;

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_folder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool gone(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Judged by the Win32 attributes, not by std::filesystem: MinGW's runtime stats a junction or
// a directory link as the directory it points at. A reparse point of any kind is removed as
// itself and never listed.
class Removal {
public:
    void remove_entry(const fs::path& path, DWORD attributes, int level) {
        if (is_link(attributes)) return remove_link(path);
        if (!is_folder(attributes)) return remove_with(path, attributes, ::DeleteFileW);
        if (level >= kDeepestLevel) {
            return note(path, "folders nested more than " + std::to_string(kDeepestLevel) +
                                  " deep are not removed");
        }
        if (!empty_directory(path, level + 1)) return remove_link(path);
        remove_with(path, attributes, ::RemoveDirectoryW);
    }

    std::optional<std::string> failure;

private:
    void note(const fs::path& path, const std::string& cause) {
        if (!failure) failure = "Cannot remove " + path_text(path) + ": " + cause;
    }

    // Deleted through a handle that the system confirms to be the link itself: a system that
    // opens the target instead (Wine, for a Unix link) would delete that.
    void remove_link(const fs::path& path) {
        HANDLE link = ::CreateFileW(
            long_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (link == INVALID_HANDLE_VALUE) {
            if (DWORD code = ::GetLastError(); !gone(code)) note(path, error_text(code));
            return;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!::GetFileInformationByHandle(link, &info)) {
            note(path, error_text(::GetLastError()));
        } else if (!is_link(info.dwFileAttributes)) {
            note(path, "a link that this system cannot remove without reaching what it points to");
        } else if (!::SetFileInformationByHandle(link, FileDispositionInfo, &disposition,
                                                 sizeof disposition)) {
            note(path, error_text(::GetLastError()));
        }
        ::CloseHandle(link);
    }

    // The read-only attribute is cleared on our own files and folders only (links never come
    // here).
    void remove_with(const fs::path& path, DWORD attributes, BOOL(WINAPI* remove)(LPCWSTR)) {
        const std::wstring name = long_path(path);
        if (remove(name.c_str())) return;
        DWORD code = ::GetLastError();
        if (gone(code)) return;
        bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (code == ERROR_ACCESS_DENIED && read_only &&
            ::SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) &&
            remove(name.c_str()))
            return;
        note(path, error_text(code));
    }

    // The directory is held open while it is emptied, without sharing the right to delete,
    // so that it cannot be renamed and replaced by a link meanwhile (the sharing counts only
    // for a handle that may read). False for a link found in its place now.
    bool empty_directory(const fs::path& path, int level) {
        const std::wstring name = long_path(path);
        HANDLE held =
            ::CreateFileW(name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            if (DWORD code = ::GetLastError(); !gone(code)) note(path, error_text(code));
            return true;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        bool read = ::GetFileInformationByHandle(held, &info);
        if (!read) note(path, error_text(::GetLastError()));
        bool link = read && is_link(info.dwFileAttributes);
        if (read && !link) {
            for (const auto& [child, attributes] : list(path))
                remove_entry(path / child, attributes, level);
        }
        ::CloseHandle(held);
        return !link;
    }

    std::vector<std::pair<std::wstring, DWORD>> list(const fs::path& path) {
        std::vector<std::pair<std::wstring, DWORD>> entries;
        WIN32_FIND_DATAW data{};
        const std::wstring pattern = long_path(path / L"*");
        HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            if (DWORD code = ::GetLastError(); code != ERROR_FILE_NOT_FOUND)
                note(path, error_text(code));
            return entries;
        }
        do {
            std::wstring child = data.cFileName;
            if (child != L"." && child != L"..") entries.emplace_back(child, data.dwFileAttributes);
        } while (::FindNextFileW(find, &data));
        if (DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES)
            note(path, error_text(code));
        ::FindClose(find);
        return entries;
    }
};

}  // namespace

Result<void> remove_tree(const fs::path& path) {
    DWORD attributes = ::GetFileAttributesW(long_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = ::GetLastError();
        if (gone(code)) return {};
        return fail("Cannot remove " + path_text(path) + ": " + error_text(code));
    }
    Removal removal;
    removal.remove_entry(path, attributes, 0);
    if (removal.failure) return fail(*removal.failure);
    return {};
}

}  // namespace quenlark::platform

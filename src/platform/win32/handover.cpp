#include "platform/handover.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/os_random.h"
#include "platform/own_executable.h"
#include "platform/temp_dir.h"
#include "platform/utf8.h"
#include "platform/win32/child_process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kFolderPrefix = L"quenlark-handover-";

Result<fs::path> new_private_folder() {
    auto temp = private_temp_dir();
    if (!temp) return fail(temp);
    auto random = random_hex(8);
    if (!random) return fail(random);
    fs::path folder = *temp / (std::wstring(kFolderPrefix) + widen(*random));
    // A folder of that name already there is not ours to use.
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) return last_error();
    return folder;
}

// The copy was started under the path made from the temporary directory's, so the two are
// spelled alike but for case and a trailing separator.
bool same_path(const fs::path& a, const fs::path& b) {
    auto spelled = [](const fs::path& path) {
        std::wstring text = path.lexically_normal().native();
        while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
        return text;
    };
    const std::wstring x = spelled(a), y = spelled(b);
    return ::CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                  static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool own_file_removable_while_running() { return false; }

// A current directory is a handle on the folder that does not share deletion, so asking for
// delete access while sharing everything fails exactly when some program holds it so.
Result<void> check_folder_not_held(const fs::path& folder) {
    if (!::SetCurrentDirectoryW(folder.parent_path().c_str())) return last_error();
    HANDLE probe = ::CreateFileW(
        folder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        std::string cause = error == ERROR_SHARING_VIOLATION
                                ? "another program is using it (perhaps as its current folder)"
                                : error_text(error);
        return fail("Cannot remove " + path_text(folder) + ": " + cause);
    }
    ::CloseHandle(probe);
    return {};
}

Result<void> start_copy_after_exit(const std::vector<std::string>& args) {
    auto self = own_executable();
    if (!self) return fail(self);
    auto folder = new_private_folder();
    if (!folder) return fail(folder);
    const fs::path copy = *folder / self->filename();
    if (!::CopyFileW(self->c_str(), copy.c_str(), TRUE)) return last_error();
    if (!::SetCurrentDirectoryW(folder->c_str())) return last_error();

    HANDLE original = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(),
                           &original, SYNCHRONIZE, TRUE, 0))
        return last_error();
    std::vector<std::wstring> wide_args;
    for (const auto& arg : args) wide_args.push_back(widen(arg));
    wide_args.push_back(L"--after");
    wide_args.push_back(std::to_wstring(reinterpret_cast<std::uintptr_t>(original)));
    auto started = start_child({copy.native(),
                                command_line(quoted_argument(copy.native()), wide_args),
                                nullptr,
                                nullptr,
                                ::GetStdHandle(STD_ERROR_HANDLE),
                                {original}});
    close_handle(original);
    if (!started) return fail(started);
    ::CloseHandle(started->hProcess);
    ::CloseHandle(started->hThread);
    return {};
}

Result<void> wait_for_original(const std::string& after) {
    std::uintptr_t value = 0;
    try {
        value = static_cast<std::uintptr_t>(std::stoull(after));
    } catch (const std::exception&) {
        return fail("--after wants the handle of the process to wait for");
    }
    HANDLE original = reinterpret_cast<HANDLE>(value);
    if (::WaitForSingleObject(original, INFINITE) != WAIT_OBJECT_0) return last_error();
    ::CloseHandle(original);
    return {};
}

Result<void> remove_own_folder_after_exit() {
    auto self = own_executable();
    if (!self) return fail(self);
    const fs::path folder = self->parent_path();
    const std::wstring name = folder.filename().native();
    if (!same_path(folder.parent_path(), private_temp_dir_path()) ||
        !name.starts_with(kFolderPrefix) || name.size() != kFolderPrefix.size() + 16 ||
        name.find_first_not_of(L"0123456789abcdef", kFolderPrefix.size()) != std::wstring::npos)
        return fail("not started as a handover copy");
    if (!::SetCurrentDirectoryW(folder.parent_path().c_str())) return last_error();

    // cmd retries until this program has ended and its file can go; ping is its pause. It
    // runs in the temporary directory and names the folder by the name we made, which holds
    // only letters, digits and dashes, so nothing in it can read as a command.
    std::array<wchar_t, MAX_PATH> system{};
    UINT length = ::GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    if (length == 0 || length >= system.size()) return last_error();
    const fs::path cmd = fs::path(system.data()) / L"cmd.exe";
    const std::wstring line = quoted_argument(cmd.native()) +
                              L" /d /q /c for /l %n in (1,1,60) do (rd /s /q " + name +
                              L" 2>nul & if exist " + name + L" ping -n 2 127.0.0.1 >nul)";
    auto started = start_child({cmd.native(), line, nullptr, nullptr, nullptr, {}});
    if (!started) return fail(started);
    ::CloseHandle(started->hProcess);
    ::CloseHandle(started->hThread);
    return {};
}

}  // namespace quenlark::platform

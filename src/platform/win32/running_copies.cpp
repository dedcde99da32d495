#include "platform/running_copies.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/process.h"

namespace quenlark::platform {
namespace {

// Compared ignoring case, as the file system does.
bool lies_inside(const std::wstring& image, const std::filesystem::path& folder) {
    std::wstring prefix = folder.lexically_normal().native();
    while (!prefix.empty() && (prefix.back() == L'\\' || prefix.back() == L'/')) prefix.pop_back();
    prefix += L'\\';
    return image.size() > prefix.size() &&
           ::CompareStringOrdinal(image.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

std::vector<DWORD> process_ids() {
    std::vector<DWORD> ids;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry))
        ids.push_back(entry.th32ProcessID);
    ::CloseHandle(snapshot);
    return ids;
}

bool in_session(DWORD pid, DWORD session) {
    DWORD theirs = 0;
    return ::ProcessIdToSessionId(pid, &theirs) && theirs == session;
}

// The image is read through the handle that is then terminated, so a process number passed
// on to another program in between cannot lead to the wrong process.
void stop_if_inside(DWORD pid, const std::filesystem::path& folder) {
    HANDLE process = ::OpenProcess(
        PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return;
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (::QueryFullProcessImageNameW(process, 0, image.data(), &length)) {
        image.resize(length);
        if (lies_inside(image, folder) && ::TerminateProcess(process, 1))
            ::WaitForSingleObject(process, 2000);
    }
    ::CloseHandle(process);
}

}  // namespace

// Without elevation, which the installer never asks for, Windows lets a user end only the
// user's own processes: other users' copies are refused and left running.
void stop_processes_named(std::string_view executable_name) {
    (void)run_and_capture("taskkill", {"/IM", std::string(executable_name), "/F"});
}

void stop_processes_in(const std::filesystem::path& folder) {
    const DWORD self = ::GetCurrentProcessId();
    DWORD session = 0;
    if (!::ProcessIdToSessionId(self, &session)) return;
    for (DWORD pid : process_ids()) {
        if (pid != self && pid != 0 && in_session(pid, session)) stop_if_inside(pid, folder);
    }
}

}  // namespace quenlark::platform

/*
 * Starts a child process that inherits only the handles its ChildStart names. start_child drops
 * those that are unset or not inheritable, puts the rest into a HandleList and passes the prepared
 * list to CreateProcessW. The list has to outlive that call, because Windows reads the attribute
 * list and the handles out of its two vectors.
 */
#include "platform/win32/child_process.h"

#include <algorithm>
#include <vector>

#include "platform/win32/os_error.h"

namespace quenlark::platform {
namespace {

// Also false for a handle that Windows no longer knows, as GetHandleInformation then fails.
bool is_inheritable(HANDLE handle) {
    DWORD flags = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT);
}

// The explicit list keeps handles that another thread made inheritable for its own child
// out of this one (a pipe end held open by a stranger would never report its end).
class HandleList {
public:
    explicit HandleList(std::vector<HANDLE> handles) : m_handles(std::move(handles)) {}
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        if (m_ready) ::DeleteProcThreadAttributeList(attributes());
    }

    Result<void> prepare() {
        // The first call has no buffer and is expected to fail; it only reports the size needed.
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.resize(size);
        if (!::InitializeProcThreadAttributeList(attributes(), 1, 0, &size)) return last_error();
        // Set only once the list is initialised, so that the destructor never deletes one that was
        // not. It is set before the update, whose failure still leaves a list to delete.
        m_ready = true;
        // The attribute keeps a pointer to the handle array rather than a copy, so m_handles must
        // stay unchanged and alive until the list is deleted.
        if (!::UpdateProcThreadAttribute(attributes(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         m_handles.data(), m_handles.size() * sizeof(HANDLE),
                                         nullptr, nullptr)) {
            return last_error();
        }
        return {};
    }

    LPPROC_THREAD_ATTRIBUTE_LIST attributes() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
    }

private:
    std::vector<HANDLE> m_handles;
    std::vector<unsigned char> m_storage;
    bool m_ready = false;
};

}  // namespace

void close_handle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    // Reset through the reference, so closing the same variable twice does no harm.
    handle = nullptr;
}

Result<PROCESS_INFORMATION> start_child(const ChildStart& start) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    std::vector<HANDLE> passed;
    for (HANDLE handle : {start.input, start.output, start.error}) {
        // Output and error are often the same handle, which then enters the list once.
        if (is_inheritable(handle) &&
            std::find(passed.begin(), passed.end(), handle) == passed.end())
            passed.push_back(handle);
    }
    for (HANDLE handle : start.inherited) {
        if (is_inheritable(handle)) passed.push_back(handle);
    }
    auto passed_or_null = [&](HANDLE handle) { return is_inheritable(handle) ? handle : nullptr; };
    startup.StartupInfo.hStdInput = passed_or_null(start.input);
    startup.StartupInfo.hStdOutput = passed_or_null(start.output);
    startup.StartupInfo.hStdError = passed_or_null(start.error);

    HandleList list(passed);
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    // With nothing to pass, no list is built and inheritance is switched off in the call below, so
    // the child still gets none of our handles.
    if (!passed.empty()) {
        auto prepared = list.prepare();
        if (!prepared) return fail(prepared);
        startup.lpAttributeList = list.attributes();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    std::wstring line = start.command_line;  // CreateProcessW may write into it
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(start.application.c_str(), line.data(), nullptr, nullptr,
                          passed.empty() ? FALSE : TRUE, flags, nullptr, nullptr,
                          &startup.StartupInfo, &process)) {
        return last_error();
    }
    return process;
}

}  // namespace quenlark::platform

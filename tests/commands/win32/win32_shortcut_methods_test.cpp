// The three shortcut methods for real: our Shell Link writer, the system's powershell and
// cscript. Every file made is read back by the shell's own IShellLinkW and by lnkinfo.

#include <gtest/gtest.h>
#include <windows.h>
// The shell's headers need windows.h first.
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/shortcuts/lnkinfo.h"
#include "commands/shortcuts/shortcut_routine.h"
#include "platform/utf8.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"
#include "support/read_file.h"
#include "support/scoped_environment.h"

namespace fs = std::filesystem;
using quenlark::commands::create_shortcut;
using quenlark::commands::native_shortcut_services;
using quenlark::commands::ShortcutServices;
using quenlark::platform::narrow;
using quenlark::platform::path_from_text;
using quenlark::platform::path_text;
using quenlark::testing_support::lnkinfo;
using quenlark::testing_support::lnkinfo_field;
using quenlark::testing_support::read_file;
using quenlark::testing_support::ScopedEnvironment;
using quenlark::testing_support::ScratchDir;

namespace {

// Points the user's Desktop and Start Menu at folders of the test through the registry
// values that the shell reads them from, as a folder redirection does, and puts them back
// afterwards. (Wine's own Desktop is a link into the Unix home.)
class RedirectedShellFolders {
public:
    explicit RedirectedShellFolders(const fs::path& root) {
        EXPECT_EQ(
            ::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key),
            ERROR_SUCCESS);
        for (auto [name, usual] : kUsualFolders) {
            // A folder that is gone was left by a run that crashed before putting it back.
            std::wstring old = value(name);
            if (old.find(L'%') == std::wstring::npos && !fs::exists(old)) old = usual;
            m_saved.push_back({name, old});
            fs::path folder = root / name;
            fs::create_directories(folder);
            set(name, folder.native());
        }
    }
    ~RedirectedShellFolders() {
        for (const auto& [name, old] : m_saved) {
            if (old.empty()) {
                ::RegDeleteValueW(m_key, name.c_str());
            } else {
                set(name, old);
            }
        }
        ::RegCloseKey(m_key);
    }

private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr std::pair<const wchar_t*, const wchar_t*> kUsualFolders[] = {
        {L"Desktop", L"%USERPROFILE%\\Desktop"},
        {L"Start Menu", L"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"}};

    std::wstring value(const wchar_t* name) {
        wchar_t buffer[MAX_PATH * 2] = {};
        DWORD size = sizeof buffer - sizeof(wchar_t);
        if (::RegQueryValueExW(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                               &size) != ERROR_SUCCESS)
            return {};
        return buffer;
    }
    void set(const std::wstring& name, const std::wstring& text) {
        ::RegSetValueExW(m_key, name.c_str(), 0, REG_EXPAND_SZ,
                         reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> m_saved;
};

struct ResolvedLink {
    std::string target, working_directory, icon;
};

// The link as the shell reads it: IShellLinkW loaded through IPersistFile.
ResolvedLink resolve(const fs::path& file) {
    ResolvedLink link;
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* shell_link = nullptr;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IShellLinkW, reinterpret_cast<void**>(&shell_link))) &&
        SUCCEEDED(
            shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        wchar_t text[MAX_PATH] = {};
        if (SUCCEEDED(shell_link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
            link.target = narrow(text);
        text[0] = 0;
        if (SUCCEEDED(shell_link->GetWorkingDirectory(text, MAX_PATH)))
            link.working_directory = narrow(text);
        text[0] = 0;
        int index = 0;
        if (SUCCEEDED(shell_link->GetIconLocation(text, MAX_PATH, &index)))
            link.icon = narrow(text);
    } else {
        ADD_FAILURE() << "the shell cannot load " << file;
    }
    if (persist) persist->Release();
    if (shell_link) shell_link->Release();
    if (SUCCEEDED(com)) ::CoUninitialize();
    return link;
}

// The machine's own services, but our writer refuses, so that the scripts run.
ShortcutServices services_without_our_writer() {
    ShortcutServices services = native_shortcut_services();
    services.writer.build = [](const fs::path&, const fs::path&) {
        return quenlark::Result<std::string>(quenlark::fail("refused by the test"));
    };
    return services;
}

class ShortcutMethods : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_exe.parent_path());
        // Any real program will do as the target; the platform suites' one sits beside us.
        wchar_t self[MAX_PATH];
        fs::path here(std::wstring(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH)));
        fs::copy_file(here.parent_path() / "test_child.exe", m_exe);
        fs::create_directories(temp());
        m_environment.set("TMP", path_text(temp()));
        m_environment.set("TEMP", path_text(temp()));
    }

    fs::path temp() const { return m_dir.path() / "temp"; }
    fs::path log_file() const { return temp() / "quenlark_shortcut_log.txt"; }
    fs::path desktop_link() const { return m_dir.path() / "Desktop" / "Quenlark.lnk"; }

    // The log's lines without their time stamps.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::string text = read_file(log_file());
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1)
            lines.push_back(text.substr(at + 11, end - at - 11));
        return lines;
    }

    std::vector<std::string> head(const std::string& location, const fs::path& exe,
                                  const fs::path& link) const {
        return {"=== create_shortcut start: location=" + location + " ===",
                "exe_path: " + path_text(exe), "install_dir: " + path_text(exe.parent_path()),
                "shortcut_path: " + path_text(link), "shortcut_dir exists: true"};
    }

    // Wine's shell reads a link's target from its code-page form only, where our writer puts
    // "?" for what the code page lacks (the system's own conversion); Windows reads the
    // Unicode form beside it. lnkinfo reads that form everywhere.
    enum class ShellReadsTarget { Yes, OnlyWhenPlainText };

    void expect_link_to(const fs::path& exe, const fs::path& link,
                        ShellReadsTarget target_read = ShellReadsTarget::Yes) {
        ResolvedLink resolved = resolve(link);
        std::string target = path_text(exe);
        bool plain = std::all_of(target.begin(), target.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (target_read == ShellReadsTarget::Yes || plain) EXPECT_EQ(resolved.target, target);
        EXPECT_EQ(resolved.working_directory, path_text(exe.parent_path()));
        EXPECT_EQ(resolved.icon, "");  // our writer sets none
        std::string dump = lnkinfo(link);
        EXPECT_EQ(lnkinfo_field(dump, "Local path"), target) << dump;
        EXPECT_EQ(lnkinfo_field(dump, "Working directory"), path_text(exe.parent_path())) << dump;
    }

    ScratchDir m_dir{"shortcut_methods"};
    RedirectedShellFolders m_folders{m_dir.path()};
    ScopedEnvironment m_environment;
    // Non-ASCII and an apostrophe: both scripts must carry them through their literals.
    fs::path m_exe = m_dir.path() / path_from_text("O'Neil Zürich 应用") / "quenlark-desktop.exe";
};

TEST_F(ShortcutMethods, OurWriterMakesBothShortcuts) {
    fs::path plain_exe = m_dir.path() / "O'Neil" / "quenlark-desktop.exe";
    fs::create_directories(plain_exe.parent_path());
    fs::copy_file(m_exe, plain_exe);
    fs::path menu_link = m_dir.path() / "Start Menu" / "Quenlark.lnk";
    for (auto [location, exe] : {std::pair{"desktop", m_exe}, std::pair{"startmenu", plain_exe}}) {
        testing::internal::CaptureStderr();
        auto made = create_shortcut(exe, exe.parent_path(), location, native_shortcut_services());
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made.ok()) << made.error();
    }
    std::vector<std::string> expected;
    for (const auto& attempt :
         {head("desktop", m_exe, desktop_link()), head("startmenu", plain_exe, menu_link)}) {
        expected.insert(expected.end(), attempt.begin(), attempt.end());
        expected.push_back("Method 1: built-in Shell Link writer");
        expected.push_back("Method 1 SUCCESS: .lnk created via built-in Shell Link writer");
    }
    EXPECT_EQ(log_lines(), expected);
    expect_link_to(m_exe, desktop_link(), ShellReadsTarget::OnlyWhenPlainText);
    expect_link_to(plain_exe, menu_link);
}

// Our writer refuses, and both scripts run for real. Under Wine neither makes the file and
// both exit with 0: its powershell is a stand-in that does nothing, and its WScript.Shell
// refuses an icon location without an icon index (Windows takes one) while its cscript
// reports the script error with exit code 0. So the attempt ends with the closing lines.
TEST_F(ShortcutMethods, BothScriptsRunWhenOurWriterFails) {
    ShortcutServices services = services_without_our_writer();
    testing::internal::CaptureStderr();
    auto made = create_shortcut(m_exe, m_exe.parent_path(), "desktop", services);
    testing::internal::GetCapturedStderr();

    std::string log = path_text(log_file());
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(), "Shortcut creation failed for '" + path_text(desktop_link()) +
                                "' (tried built-in Shell Link writer + PowerShell + VBScript). "
                                "See log: " +
                                log);
    std::vector<std::string> expected = head("desktop", m_exe, desktop_link());
    for (const std::string& line : std::initializer_list<std::string>{
             "Method 1: built-in Shell Link writer",
             "Method 1 FAILED: Shell Link target lookup error: refused by the test",
             "Method 2: PowerShell WScript.Shell COM", "Method 2: exit_code=0",
             "Method 3: VBScript cscript fallback", "Method 3: exit_code=0",
             "ALL METHODS FAILED for this shortcut", std::string("Log file saved to: ") + log})
        expected.push_back(line);
    EXPECT_EQ(log_lines(), expected);
    EXPECT_FALSE(fs::exists(temp() / "quenlark_create_shortcut.vbs"));
    EXPECT_FALSE(fs::exists(desktop_link()));
}

// Only powershell on the search path: it runs and makes nothing, and then cscript cannot be
// started, which ends the attempt with its script left behind.
TEST_F(ShortcutMethods, AMissingCscriptEndsTheAttempt) {
    wchar_t system[MAX_PATH];
    fs::path system_dir(std::wstring(system, ::GetSystemDirectoryW(system, MAX_PATH)));
    fs::path bin = m_dir.path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(system_dir / "WindowsPowerShell" / "v1.0" / "powershell.exe",
                  bin / "powershell.exe");
    m_environment.set("PATH", path_text(bin));
    ShortcutServices services = services_without_our_writer();
    testing::internal::CaptureStderr();
    auto made = create_shortcut(m_exe, m_exe.parent_path(), "desktop", services);
    testing::internal::GetCapturedStderr();

    std::string not_found = quenlark::platform::error_text(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(), "Failed to launch VBS script: " + not_found);
    std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Method 2: exit_code=0"), lines.end());
    EXPECT_EQ(lines.back(), "Method 3 FAILED: cannot launch cscript: " + not_found);
    EXPECT_TRUE(fs::exists(temp() / "quenlark_create_shortcut.vbs"));
    EXPECT_FALSE(fs::exists(desktop_link()));
}

}  // namespace

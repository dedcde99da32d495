// The stand-in as the runtime an unmodified installer finds and loads: built as
// <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll, whose one export the SDK's loader calls.
// It plays one short life of the page: loaded, one drive query, then the page's close button.
// What happened goes line by line to stand_in.log beside this library, for the test to read
// back once the installer has ended. No DllCanUnloadNow: the loader would unload the library
// as soon as the environment was made.

#include <regex>
#include <string>

#include "platform/win32/wide_text.h"
#include "shell/win32/stand_in/stand_in.h"

namespace {

using quenlark::platform::narrow;
using quenlark::stand_in::act;
using quenlark::stand_in::StandIn;
using quenlark::stand_in::wait_until;

HMODULE g_library = nullptr;
StandIn* g_world = nullptr;  // lives until the process ends: the window may call it to the last
DWORD g_thread = 0;

std::wstring log_path() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(g_library, path, MAX_PATH);
    std::wstring text(path, length);
    return text.substr(0, text.rfind(L'\\') + 1) + L"stand_in.log";
}

// Appended and closed at once: the process may end at any moment after.
void note(const std::string& line) {
    HANDLE file = CreateFileW(log_path().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The call key sits in the injected bridge script's closing call: ...('<key>', transport);
std::string call_key(const StandIn& world) {
    static const std::regex kKey(R"(\('([0-9a-f]+)', )");
    std::smatch found;
    if (world.injected.empty() || !std::regex_search(world.injected.back(), found, kKey)) return "";
    return found[1];
}

// The page's messages come from the document it loaded.
std::string page(const StandIn& world) { return world.navigated.back(); }

void play_the_page(StandIn& world) {
    world.after_load({
        act([&world] {
            for (const auto& file : world.served)
                note("served " + std::to_string(file.status) + " " + file.uri + " " +
                     std::to_string(file.body.size()));
            note("loaded");
            world.post_message(page(world),
                               world.call_text(1, call_key(world), "get_available_drives"));
        }),
        wait_until([&world] { return !world.posted.empty(); }),
        act([&world] {
            for (const auto& message : world.posted) note("posted " + message.text);
            note("closing");
            world.post_message(page(world), world.call_text(2, call_key(world), "window|close"));
        }),
    });
}

// What only the end can tell: whether the window let go of everything, and from which threads
// it called.
void summarise() {
    if (g_world == nullptr) return;
    int elsewhere = 0;
    for (const auto& made : g_world->journal.calls())
        if (made.thread != g_thread) ++elsewhere;
    note("controller closed " + std::string(g_world->closed ? "yes" : "no"));
    note("calls off the window's thread " + std::to_string(elsewhere));
    note("live objects " + std::to_string(g_world->journal.live_objects()) + " " +
         g_world->journal.live_kinds());
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE library, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_library = library;
    if (reason == DLL_PROCESS_DETACH) summarise();
    return TRUE;
}

// The loader's call, as its static library makes it: whether to join a running browser
// process, the runtime's kind, then CreateCoreWebView2EnvironmentWithOptions' own arguments.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int, LPCWSTR user_data_folder, IUnknown*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    note("environment asked, user data folder " +
         narrow(user_data_folder ? user_data_folder : L""));
    if (g_world == nullptr) {
        g_thread = GetCurrentThreadId();
        g_world = new StandIn();
        play_the_page(*g_world);
    }
    return g_world->create_environment(user_data_folder, done);
}

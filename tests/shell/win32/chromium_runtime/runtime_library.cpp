// The Chromium-backed stand-in as the runtime an unmodified installer finds and loads (built as
// <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll, like the other stand-in). It reaches the
// relay on the 127.0.0.1 port named by QUENLARK_CHROMIUM_RELAY_PORT; without one answering,
// the environment fails to start, as without a runtime. No DllCanUnloadNow: the loader would
// unload the library as soon as the environment was made.

#include <cstdlib>

#include "shell/win32/chromium_runtime/chromium_stand_in.h"

namespace {

using quenlark::stand_in::ChromiumStandIn;

ChromiumStandIn* g_world = nullptr;  // lives until the process ends: the window may call it last

}  // namespace

// The loader's call, as its static library makes it: whether to join a running browser
// process, the runtime's kind, then CreateCoreWebView2EnvironmentWithOptions' own arguments.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int, LPCWSTR user_data_folder, IUnknown*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    if (g_world == nullptr) {
        const char* port = std::getenv("QUENLARK_CHROMIUM_RELAY_PORT");
        auto* world = new ChromiumStandIn();
        if (port == nullptr || !world->connect(std::atoi(port))) {
            delete world;
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }
        g_world = world;
    }
    return g_world->create_environment(user_data_folder, done);
}

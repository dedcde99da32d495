#pragma once
// Without the WebView2 runtime there is no window, and a GUI program's standard error reaches
// nobody: a native message box tells the user and offers the runtime's download page.

#include <string>

namespace quenlark::shell {

// The start of every failure that means the runtime could not be started.
inline constexpr char kRuntimeStartFailure[] = "cannot start the WebView2 runtime";

// The runtime's public download page, opened in the user's browser only when they agree.
inline constexpr wchar_t kRuntimeDownloadPage[] =
    L"https://developer.microsoft.com/microsoft-edge/webview2/";

struct RuntimePromptText {
    const wchar_t* title;
    const wchar_t* body;
};

// English, or Chinese when the system's UI language is Chinese.
RuntimePromptText runtime_prompt_text(unsigned short ui_language);

// Shows the box when `failure` says the runtime could not be started; opens the download page
// when the user answers Yes. Returns at once where no box can be shown (no desktop).
void offer_runtime_download(const std::string& failure);

}  // namespace quenlark::shell

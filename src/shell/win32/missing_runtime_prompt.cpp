/*
 * Turns a failed start of the web view into an offer to fetch the runtime: the failure's text
 * decides whether to ask, the UI language picks the wording, and only a Yes opens the browser.
 */
#include "shell/win32/missing_runtime_prompt.h"

#include <shellapi.h>
#include <windows.h>

namespace quenlark::shell {

RuntimePromptText runtime_prompt_text(unsigned short ui_language) {
    // The sublanguage is masked off, so 0x0804 and 0x0404 both come down to 0x04, Chinese.
    if (PRIMARYLANGID(ui_language) == LANG_CHINESE)
        return {L"Quenlark 安装程序",
                L"此电脑未安装 Microsoft Edge WebView2 运行时，安装程序需要它才能显示窗口。\n\n"
                L"现在打开 Microsoft 的 WebView2 运行时下载页面吗？"};
    return {L"Quenlark Installer",
            L"The Microsoft Edge WebView2 Runtime is not installed on this computer. The "
            L"installer needs it to show its window.\n\n"
            L"Open Microsoft's download page for the WebView2 Runtime now?"};
}

void offer_runtime_download(const std::string& failure) {
    // Searching from position 0 backwards matches only a prefix; the phrase further into the text
    // shows no box.
    if (failure.rfind(kRuntimeStartFailure, 0) != 0) return;
    RuntimePromptText text = runtime_prompt_text(::GetUserDefaultUILanguage());
    int answer = ::MessageBoxW(nullptr, text.body, text.title,
                               MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
    if (answer == IDYES)
        ::ShellExecuteW(nullptr, L"open", kRuntimeDownloadPage, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quenlark::shell

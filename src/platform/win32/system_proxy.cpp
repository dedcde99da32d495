#include "platform/system_proxy.h"

#include <windows.h>
// WinHTTP's header needs windows.h first.
#include <winhttp.h>

#include <optional>

#include "platform/proxy_rules.h"
#include "platform/win32/wide_text.h"

namespace quenlark::platform {
namespace {

struct UserSettings {
    bool auto_detect = false;
    std::wstring auto_config_url;
    std::string proxy;
    std::string bypass;
};

// WinHTTP hands its strings over to the caller, who frees them with GlobalFree.
std::wstring take(LPWSTR text) {
    if (text == nullptr) return {};
    std::wstring value(text);
    ::GlobalFree(text);
    return value;
}

std::optional<UserSettings> user_settings() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
    UserSettings settings;
    settings.auto_detect = config.fAutoDetect != FALSE;
    settings.auto_config_url = take(config.lpszAutoConfigUrl);
    settings.proxy = narrow(take(config.lpszProxy));
    settings.bypass = narrow(take(config.lpszProxyBypass));
    return settings;
}

// One way of finding the configuration script: detection (DHCP, then DNS) or a given address.
WINHTTP_AUTOPROXY_OPTIONS detection_options() {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    options.fAutoLogonIfChallenged = TRUE;
    return options;
}

WINHTTP_AUTOPROXY_OPTIONS script_options(const std::wstring& script_url) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script_url.c_str();
    options.fAutoLogonIfChallenged = TRUE;
    return options;
}

// What the script found that way says for the address; nothing when there is no answer (no
// script found, a script that fails).
std::optional<std::vector<std::string>> script_answer(HINTERNET session,
                                                      WINHTTP_AUTOPROXY_OPTIONS options,
                                                      const std::string& url) {
    WINHTTP_PROXY_INFO info{};
    if (!::WinHttpGetProxyForUrl(session, widen(url).c_str(), &options, &info)) return std::nullopt;
    std::string proxy = narrow(take(info.lpszProxy));
    std::string bypass = narrow(take(info.lpszProxyBypass));
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || bypassed(bypass, url))
        return std::vector<std::string>{""};
    return https_proxies_from_list(proxy);
}

// Detection first, then the configuration script's address, each asked on its own: a failed
// detection must not hide a script the user named.
std::optional<std::vector<std::string>> automatic_proxy(const UserSettings& settings,
                                                        const std::string& url) {
    HINTERNET session = ::WinHttpOpen(L"Quenlark-Installer/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) return std::nullopt;
    std::optional<std::vector<std::string>> answer;
    if (settings.auto_detect) answer = script_answer(session, detection_options(), url);
    if (!answer && !settings.auto_config_url.empty())
        answer = script_answer(session, script_options(settings.auto_config_url), url);
    ::WinHttpCloseHandle(session);
    return answer;
}

}  // namespace

// As Windows' own Internet stack does, the automatic settings come first and the manual
// proxy serves when they give no answer.
std::vector<std::string> system_proxy_for(const std::string& url) {
    std::optional<UserSettings> settings = user_settings();
    if (!settings) return {""};
    std::optional<std::vector<std::string>> answer;
    if (settings->auto_detect || !settings->auto_config_url.empty())
        answer = automatic_proxy(*settings, url);
    if (!answer && !bypassed(settings->bypass, url))
        answer = https_proxies_from_list(settings->proxy);
    if (!answer || answer->empty()) return {""};
    return *answer;
}

}  // namespace quenlark::platform

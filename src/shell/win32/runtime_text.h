#pragma once
// A text the runtime allocated for the caller (CoTaskMemAlloc), as UTF-8, and freed.

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace quenlark::shell {

// `get` is the runtime's getter (HRESULT from an LPWSTR*); empty when it failed or gave none.
template <class Getter>
std::string taken_text(Getter get) {
    LPWSTR text = nullptr;
    std::string taken =
        SUCCEEDED(get(&text)) && text != nullptr ? platform::narrow(text) : std::string();
    ::CoTaskMemFree(text);
    return taken;
}

}  // namespace quenlark::shell

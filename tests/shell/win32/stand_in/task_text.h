#pragma once
// A text handed out as the runtime hands it out: allocated with CoTaskMemAlloc, for the
// caller to free.

#include <windows.h>

#include <cstring>
#include <string_view>

namespace quenlark::stand_in {

inline HRESULT task_text(std::wstring_view text, LPWSTR* out) {
    auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy == nullptr) return E_OUTOFMEMORY;
    std::memcpy(copy, text.data(), text.size() * sizeof(wchar_t));
    copy[text.size()] = L'\0';
    *out = copy;
    return S_OK;
}

}  // namespace quenlark::stand_in

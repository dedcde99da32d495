#include "platform/win32/wide_text.h"

#include "platform/utf8.h"

namespace quenlark::platform {

// wchar_t and char16_t are both UTF-16 code units here; the copies only change the type.
std::wstring widen(std::string_view utf8) {
    std::u16string units = utf8_to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view utf16) {
    return utf16_to_utf8(std::u16string(utf16.begin(), utf16.end()));
}

}  // namespace quenlark::platform

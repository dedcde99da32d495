#include "platform/win32/command_line.h"

namespace quenlark::platform {

std::wstring quoted_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows: then each is doubled, and the
        // quote itself escaped.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(c);
        backslashes = 0;
    }
    // Before the closing quote, backslashes are doubled so that it stays a closing quote.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args) {
    std::wstring line = quoted_argument(program);
    for (const std::wstring& arg : args) line += L" " + quoted_argument(arg);
    return line;
}

}  // namespace quenlark::platform

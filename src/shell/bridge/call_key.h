#pragma once
// The per-run secret every bridge call carries. Only the injected script learns it.

#include <string>
#include <string_view>

#include "platform/result.h"

namespace quenlark::shell {

class CallKey {
public:
    // 256 bits from the operating system's random source, as hexadecimal text.
    static Result<CallKey> generate();
    explicit CallKey(std::string text) : m_text(std::move(text)) {}

    const std::string& text() const { return m_text; }
    // Takes the same time whatever the position of the first differing character.
    bool matches(std::string_view candidate) const;

private:
    std::string m_text;
};

bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace quenlark::shell

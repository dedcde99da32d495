/*
 * Collects raw bytes first and repairs UTF-8 once at the end, because one character can span
 * several escapes, as in "%C3%A9".
 */
#include "shell/assets/percent_decode.h"

#include "platform/hex_digit.h"
#include "platform/utf8.h"

namespace quenlark::shell {

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool escape = text[i] == '%' && i + 2 < text.size();
        int high = escape ? platform::hex_digit_value(text[i + 1]) : -1;
        // For "%4G" this is -1, so the "%" is copied alone and the scan resumes at "4".
        int low = high >= 0 ? platform::hex_digit_value(text[i + 2]) : -1;
        if (low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return platform::to_valid_utf8(bytes);
}

}  // namespace quenlark::shell

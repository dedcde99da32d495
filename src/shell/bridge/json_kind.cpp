/*
 * Turns a JSON value into a short description for rejection texts. Scalars are shown with their
 * value, while arrays and objects are named by kind only, so the text does not grow with their
 * content. Strings pass through quoted and floating-point numbers through float_text, which keep
 * the two kinds recognisable in the result.
 */
#include "shell/bridge/json_kind.h"

#include <charconv>
#include <cstdio>

namespace quenlark::shell {

namespace {

// Shortest text that reads back as the same double, always with a decimal point.
std::string float_text(double value) {
    // Fixed notation can be long: the largest double has 309 digits before the point, and the
    // smallest positive one takes 326 characters.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::to_string(value);
    // to_chars writes 2.0 as "2"; the added ".0" keeps it distinct from an integer.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

void append_unicode_escape(std::string& out, unsigned code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", code);
    out += buffer;
}

// The string quoted with the escapes of a debug rendering: quotes, backslashes and
// control characters escaped, everything else kept.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                // The cast matters where char is signed: bytes of a multi-byte UTF-8 character
                // would be negative, compare below 0x20 and be escaped one by one.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    append_unicode_escape(out, static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string describe_json_value(const Json& value) {
    using Type = Json::value_t;
    switch (value.type()) {
        case Type::null:
            return "null";
        case Type::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Type::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        // The parser stores non-negative integers as unsigned, so values above the signed 64-bit
        // maximum must be read as std::uint64_t to print correctly.
        case Type::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Type::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case Type::string:
            return "string " + quoted(value.get<std::string>());
        case Type::array:
            return "sequence";
        case Type::object:
            return "map";
        case Type::binary:
            return "byte array";
        case Type::discarded:
            break;
    }
    return "unknown value";
}

}  // namespace quenlark::shell

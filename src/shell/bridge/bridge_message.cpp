#include "shell/bridge/bridge_message.h"

namespace quenlark::shell {

namespace {

// Far deeper than any call's arguments. Copying or printing a value recurses once per
// level, so a message nested a million deep would end the process on its stack.
constexpr int kMaxNesting = 64;

bool nesting_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::string text_member(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

Call parse_call(std::string_view message) {
    if (!nesting_within(message, kMaxNesting)) return {};
    auto object = Json::parse(message, nullptr, false);
    if (!object.is_object()) return {};
    Call call;
    call.key = text_member(object, "key");
    call.name = text_member(object, "name");
    if (auto args = object.find("args"); args != object.end()) call.args = *args;
    if (auto bytes = object.find("bytes"); bytes != object.end())
        call.bytes_payload = bytes->is_boolean() && bytes->get<bool>();
    return call;
}

std::string encode_reply(const Result<Json>& result) {
    Json reply = result.ok() ? Json{{"ok", true}, {"value", result.value()}}
                             : Json{{"ok", false}, {"error", result.error()}};
    // Invalid UTF-8 in a command's text must not turn a reply into an exception.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quenlark::shell

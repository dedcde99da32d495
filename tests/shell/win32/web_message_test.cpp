/*
 * Pins the text format that the page and the window exchange, a decimal id, a colon and then JSON,
 * in both directions, and the origin check wrapped around the script that carries the key.
 */
#include "shell/win32/web_message.h"

#include <gtest/gtest.h>

#include "shell/identity.h"

namespace quenlark::shell {
namespace {

TEST(WebMessage, ReadsTheIdAndTheCallOrDropsAMessageWithoutAUsableId) {
    const std::string call = R"({"key":"k","name":"launch_app","args":{"installPath":"C:"}})";
    auto read = parse_web_message("42:" + call);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->id, 42);
    EXPECT_EQ(read->call.key, "k");
    EXPECT_EQ(read->call.name, "launch_app");
    EXPECT_EQ(read->call.args, (Json{{"installPath", "C:"}}));

    // A sender that can be answered but sent no call: refused by the dispatcher (no key).
    auto junk = parse_web_message("7:not json");
    ASSERT_TRUE(junk.has_value());
    EXPECT_EQ(junk->id, 7);
    EXPECT_EQ(junk->call.key, "");

    // No id, zero, a sign, a stray character or too many digits each drop the message. The
    // 16-digit id would still fit in 64 bits, so fitting is not enough; the 20-digit one would
    // overflow.
    for (const char* unanswerable : {"", "{}", ":{}", "0:{}", "-1:{}", "+1:{}", "1x:{}", " 1:{}",
                                     "1234567890123456:{}", "99999999999999999999:{}"}) {
        EXPECT_FALSE(parse_web_message(unanswerable).has_value()) << unanswerable;
    }
}

TEST(WebMessage, RepliesCarryTheIdOfTheirCall) {
    EXPECT_EQ(encode_web_reply(3, Json{{"success", true}}),
              R"(3:{"ok":true,"value":{"success":true}})");
    // Fifteen digits and below 2^53, so a JavaScript number holds this id exactly.
    EXPECT_EQ(encode_web_reply(900719925474099, fail("Command x not found")),
              R"(900719925474099:{"ok":false,"error":"Command x not found"})");
}

TEST(WebMessage, TheInjectedScriptHandsTheKeyOnlyToTheTopFrameOfThePrivateOrigin) {
    std::string script = top_frame_bridge_script("c0ffee");
    std::string guard = "if (window === window.top && window.location.origin === \"" +
                        std::string(kPrivateOrigin) + "\") {\n";
    // With position 0, rfind can match only at the very start, so no statement may come before the
    // guard.
    EXPECT_EQ(script.rfind(guard, 0), 0u);
    std::size_t key = script.find("c0ffee");
    EXPECT_NE(key, std::string::npos);
    EXPECT_EQ(script.find("c0ffee", key + 1), std::string::npos);
    EXPECT_EQ(script.substr(script.size() - 5), ");\n}\n");  // the guard closes after the bridge
}

}  // namespace
}  // namespace quenlark::shell

/*
 * Runs a table of URIs through the origin check and the path extraction, and expects both to
 * accept or refuse each row together.
 */
#include "shell/assets/private_origin.h"

#include <gtest/gtest.h>

#include "shell/identity.h"

namespace quenlark::shell {
namespace {

TEST(PrivateOrigin, AnswersOnlyItsOwnOriginAndNamesThePathAsked) {
    const std::string origin(kPrivateOrigin);
    struct Case {
        std::string uri;
        // Empty means both functions must refuse the URI, so one field drives both expectations.
        std::optional<std::string> path;
    };
    // The rows that append ".example/", "@elsewhere/" or ":8080/" would pass a bare prefix
    // comparison, though each names another host or port.
    const Case cases[] = {
        {origin, "/"},
        {origin + "/", "/"},
        {origin + "/index.html", "/index.html"},
        {origin + "/assets/index-1.js?v=2#top", "/assets/index-1.js"},
        {origin + "/%69ndex.html", "/%69ndex.html"},  // decoded by the asset server
        {origin + ".example/", std::nullopt},
        {origin + "@elsewhere/", std::nullopt},
        {origin + ":8080/", std::nullopt},
        {"https://" + std::string(kPrivateHost) + "/", std::nullopt},
        {"file:///C:/index.html", std::nullopt},
        {"about:blank", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_private_origin_uri(c.uri), c.path.has_value()) << c.uri;
        EXPECT_EQ(private_request_path(c.uri), c.path) << c.uri;
    }
    EXPECT_EQ(private_uri("index.html"), origin + "/index.html");
}

}  // namespace
}  // namespace quenlark::shell

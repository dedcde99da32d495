/*
 * Checks how a request path turns into an asset key, a MIME type, a status and a body. The first
 * tests use a fixture site and tiny tables built in place. The last two use the page's own
 * embedded assets: they unpack each stream, compare it with the files under QUENLARK_PAGE_DIST,
 * and then ask the server for the page and its scripts. The embedded table and that directory
 * therefore have to come from the same build.
 */
#include "shell/assets/asset_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "shell/assets/brotli_decode.h"

namespace quenlark::generated {
shell::AssetTable fixture_site();
shell::AssetTable page_assets();
}  // namespace quenlark::generated

namespace quenlark::shell {
namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(AssetServer, ServesPathsWithFallbacksAndTypes) {
    struct Case {
        const char* request;
        const char* key;
        const char* mime_type;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/%69ndex.html", "/index.html", "text/html"},
        {"/index", "/index.html", "text/html"},         // ".html" appended
        {"/about/", "/about.html", "text/html"},        // trailing "/" dropped first
        {"/docs", "/docs/index.html", "text/html"},     // "/index.html" appended
        {"/nothing/here", "/index.html", "text/html"},  // last fallback
        {"/%FF%FE", "/index.html", "text/html"},        // invalid UTF-8 becomes U+FFFD
        {"/caf%C3%A9", "/café.html", "text/html"},      // decoded UTF-8 finds the file
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/app.js/", "/assets/app.js", "text/javascript"},
        {"/styles/site.css", "/styles/site.css", "text/css"},
        {"/bom.js", "/bom.js", "text/javascript"},  // a text signature defers to the extension
        {"/data.bin", "/data.bin", "image/png"},    // the signature wins over the extension
        {"/tricky.svg", "/tricky.svg", "image/svg+xml"},  // ".svg" is never sniffed
        {"/font.woff2", "/font.woff2", "font/woff2"},
        {"/noext", "/noext", "text/html"},
        {"/%", "/index.html", "text/html"},  // a lone "%" stays literal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        AssetResponse response = serve_asset(generated::fixture_site(), c.request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.key, c.key);
        EXPECT_EQ(response.mime_type, c.mime_type);
    }
    // The body is compared as plain text, so the server has to unpack the asset before it answers.
    EXPECT_EQ(text_of(serve_asset(generated::fixture_site(), "/assets/app.js").body),
              "console.log('app');\n");
}

TEST(AssetServer, WithoutIndexAnswersNotFoundNamingTheAsset) {
    // The stream's content plays no part: the path matches no key and the table has no
    // "/index.html" to fall back on, so the lookup itself fails.
    static const std::uint8_t some_stream[] = {0x0b, 0x01, 0x80, 0x61, 0x03};
    const Asset only_script[] = {{"/a.js", some_stream}};
    AssetResponse response = serve_asset(only_script, "/missing/file.css");
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.mime_type, "text/plain");
    // The message names the path without its leading "/".
    EXPECT_EQ(text_of(response.body), "asset not found: missing/file.css");
}

TEST(AssetServer, CorruptStreamIsAnErrorNotContent) {
    static const std::uint8_t corrupt[] = {0xff, 0xff, 0xff, 0xff};
    // The key is one that "/" resolves to, so the lookup succeeds and the failure comes from
    // unpacking: 500, not 404.
    const Asset broken[] = {{"/index.html", corrupt}};
    AssetResponse response = serve_asset(broken, "/");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.mime_type, "text/plain");
}

// Maps each file to its bytes under a key shaped like an asset key: root/assets/app.js becomes
// "/assets/app.js". generic_string() gives forward slashes on Windows too, and binary mode keeps
// line endings as they are on disk.
std::map<std::string, std::string> files_under(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files["/" + std::filesystem::relative(entry.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(PageAssets, EveryEmbeddedFileDecompressesToThePageBuild) {
    std::map<std::string, std::string> built = files_under(QUENLARK_PAGE_DIST);
    std::map<std::string, std::string> embedded;
    for (const Asset& asset : generated::page_assets()) {
        auto content = brotli_decompress(asset.brotli);
        ASSERT_TRUE(content.ok()) << asset.key << ": " << content.error();
        embedded[std::string(asset.key)] = text_of(*content);
    }
    // Without this, two empty maps would compare equal and the test would pass on a page that was
    // never built.
    ASSERT_TRUE(built.contains("/index.html"));
    // Comparing whole maps catches a missing file, a surplus one and changed content alike.
    EXPECT_EQ(embedded, built);
}

TEST(PageAssets, PageAndScriptsAreServedWithTheirTypes) {
    AssetTable page = generated::page_assets();
    EXPECT_EQ(serve_asset(page, "/").mime_type, "text/html");
    EXPECT_EQ(serve_asset(page, "/nothing/here").key, "/index.html");
    // Counted so that the loop cannot pass by matching no asset.
    int scripts = 0;
    for (const Asset& asset : page) {
        if (!asset.key.starts_with("/assets/") || !asset.key.ends_with(".js")) continue;
        ++scripts;
        AssetResponse response = serve_asset(page, asset.key);
        EXPECT_EQ(response.key, asset.key);
        EXPECT_EQ(response.mime_type, "text/javascript") << asset.key;
    }
    EXPECT_GT(scripts, 0);
}

}  // namespace
}  // namespace quenlark::shell

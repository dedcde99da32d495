// The Windows window's whole life against the stand-in web view, in this process: the stand-in
// plays the runtime and the page, the window runs its real message loop on this thread.
// Each test runs in a process of its own (the window class is registered once per process,
// and a lost web view ends the process).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

#include "app/embedded_resources.h"
#include "shell/assets/asset_server.h"
#include "shell/assets/private_origin.h"
#include "shell/identity.h"
#include "shell/win32/shell_window.h"
#include "shell/win32/stand_in/stand_in.h"

namespace quenlark::shell {
namespace {

using stand_in::act;
using stand_in::Navigation;
using stand_in::StandIn;
using stand_in::wait_until;

const std::string kForeign = "https://elsewhere.example/";

// The page's first call after load is answered before it goes on; an asynchronous command
// is held until the test lets it go.
struct Commands {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    CommandTable table() {
        auto held = released;
        return {
            {"echo",
             {{"text", ArgType::String}},
             Mode::Sync,
             [](const Json& args, EventSink&) -> Result<Json> { return args["text"]; }},
            {"hold",
             {},
             Mode::Async,
             [held](const Json&, EventSink& events) -> Result<Json> {
                 held.wait();
                 for (int i = 0; i < 3; ++i) (void)events.emit("tick", Json(i));
                 return Json("held");
             }},
        };
    }
};

class WindowTest : public ::testing::Test {
protected:
    // As the installer's manifest declares it: the window sizes itself in physical pixels.
    void SetUp() override {
        ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }

    Result<void> run_window_with(AssetTable assets) {
        AppContext context{assets, commands.table(), generated::window_icon(), CallKey(key)};
        return run_window(std::move(context), [this](LPCWSTR profile, auto* done) {
            return web.create_environment(profile, done);
        });
    }
    Result<void> run() { return run_window_with(generated::page_assets()); }

    // The page's call as the injected bridge posts it.
    void call(std::int64_t id, std::string_view name, std::string_view args = "{}",
              std::string_view origin = kPrivateOrigin) {
        web.post_message(std::string(origin) + "/index.html", web.call_text(id, key, name, args));
    }
    stand_in::Step close_through_the_page() {
        return act([this] { call(999, "window|close"); });
    }
    std::size_t replies() const { return web.posted.size(); }

    StandIn web;
    Commands commands;
    std::string key = "5ec2e7" + std::string(58, 'a');
};

std::string reply(std::int64_t id, const Json& value) {
    return std::to_string(id) + ":" + Json{{"ok", true}, {"value", value}}.dump();
}
std::string rejection(std::int64_t id, const std::string& error) {
    return std::to_string(id) + ":" + Json{{"ok", false}, {"error", error}}.dump();
}

// Whether the window's class has an icon whose mask is clear: its alpha channel alone shapes
// it, and stray mask bits would punch holes in it. (Windows leaves a mask made without bits
// undefined; Wine clears it.)
struct ClassIcon {
    bool found = false;
    bool mask_clear = false;
};
ClassIcon class_icon(HWND window) {
    ClassIcon seen;
    auto large = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    ICONINFO info{};
    if (large == nullptr || !GetIconInfo(large, &info)) return seen;
    seen.found = true;
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(mask.bmWidthBytes) * mask.bmHeight);
    GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data());
    seen.mask_clear = std::all_of(bits.begin(), bits.end(), [](auto bit) { return bit == 0; });
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return seen;
}

TEST_F(WindowTest, LoadsThePageServesEveryAssetAndLetsGoOfTheWebViewWhenClosed) {
    ClassIcon icon;
    web.after_load({act([&] { icon = class_icon(web.window()); }), close_through_the_page()});
    auto ran = run();
    ASSERT_TRUE(ran) << ran.error();

    // The bridge and the asset filter are in place before the page is asked for.
    long navigate = web.journal.first("View.Navigate");
    ASSERT_GE(navigate, 0);
    EXPECT_LT(web.journal.first("View.AddScriptToExecuteOnDocumentCreated"), navigate);
    EXPECT_LT(web.journal.first("View.AddWebResourceRequestedFilter"), navigate);
    ASSERT_EQ(web.injected.size(), 1u);
    EXPECT_NE(web.injected[0].find(key), std::string::npos);
    EXPECT_EQ(web.navigated, std::vector<std::string>{private_uri("index.html")});

    // The page and every file it names, each with its bytes and type.
    std::set<std::string> paths;
    for (const auto& file : web.served) {
        auto path = private_request_path(file.uri);
        ASSERT_TRUE(path) << file.uri;
        AssetResponse expected = serve_asset(generated::page_assets(), *path);
        EXPECT_EQ(file.status, 200) << file.uri;
        EXPECT_EQ(file.reason, "OK") << file.uri;
        EXPECT_EQ(file.headers, "Content-Type: " + expected.mime_type) << file.uri;
        EXPECT_TRUE(file.body == expected.body) << file.uri;
        paths.insert(expected.key);
    }
    std::set<std::string> table;
    for (const Asset& asset : generated::page_assets()) table.insert(std::string(asset.key));
    EXPECT_EQ(paths, table);

    EXPECT_TRUE(icon.found);
    EXPECT_TRUE(icon.mask_clear);
    EXPECT_TRUE(web.background_set);
    EXPECT_TRUE(web.settings["AreDevToolsEnabled"]);
    EXPECT_FALSE(web.settings["IsZoomControlEnabled"]);

    // Every call on this thread; every reference handed out given back.
    for (const auto& made : web.journal.calls())
        EXPECT_EQ(made.thread, GetCurrentThreadId()) << made.method;
    EXPECT_TRUE(web.closed);
    EXPECT_EQ(web.journal.live_objects(), 0) << web.journal.live_kinds();
}

// 1100 x 800 logical pixels on the screen's DPI, the web view over the whole client area.
// The suite runs once more in a prefix whose screen is at 144 DPI (`at_dpi`), which says so.
TEST_F(WindowTest, SizesItselfForTheScreensDpiWithTheWebViewFollowing) {
    const char* asked = std::getenv("QUENLARK_TEST_DPI");
    const int dpi = asked != nullptr ? std::atoi(asked) : 96;
    UINT window_dpi = 0;
    RECT client{};
    web.after_load({act([&] {
                        window_dpi = GetDpiForWindow(web.window());
                        GetClientRect(web.window(), &client);
                    }),
                    close_through_the_page()});
    ASSERT_TRUE(run());
    EXPECT_EQ(window_dpi, static_cast<UINT>(dpi));
    EXPECT_EQ(client.right - client.left, 1100 * dpi / 96);
    EXPECT_EQ(client.bottom - client.top, 800 * dpi / 96);
    ASSERT_FALSE(web.bounds_history.empty());
    const RECT& bounds = web.bounds_history.back();
    EXPECT_EQ(std::tie(bounds.left, bounds.top, bounds.right, bounds.bottom),
              std::tie(client.left, client.top, client.right, client.bottom));
}

TEST_F(WindowTest, AnswersEachCallOfThePrivateOriginWithItsKeyAndRefusesTheRest) {
    web.after_load({
        act([&] {
            call(1, "event|listen", R"({"event":"tick","handler":7})");
            call(2, "echo", R"({"text":"hi"})");
            // Not a string (postMessage of an object): not the bridge's, never answered.
            web.post_json_message(std::string(kPrivateOrigin) + "/index.html",
                                  R"({"id":9,"name":"echo","args":{"text":"hi"}})");
            web.post_message(std::string(kPrivateOrigin) + "/index.html",
                             web.call_text(3, "not-the-key", "echo", R"({"text":"hi"})"));
            call(4, "echo", R"({"text":"hi"})", kForeign);
            call(5, "window|set_size", R"({"width":10,"height":10})");
            call(6, "hold");
            commands.release.set_value();
        }),
        wait_until([&] { return replies() == 6 && !web.executed.empty(); }),
        close_through_the_page(),
    });
    auto ran = run();
    ASSERT_TRUE(ran) << ran.error();

    std::vector<std::string> texts;
    for (const auto& message : web.posted) texts.push_back(message.text);
    ASSERT_GE(texts.size(), 6u);
    texts.resize(6);
    EXPECT_EQ(texts,
              (std::vector<std::string>{reply(1, 7), reply(2, "hi"), rejection(3, kRefusedCallText),
                                        rejection(4, kRefusedCallText),
                                        rejection(5, "Command window|set_size not allowed by ACL"),
                                        reply(6, "held")}));
    // The held call's three events, in order, all delivered.
    std::string delivered;
    for (const auto& script : web.executed) delivered += script;
    std::vector<std::string> ticks;
    static const std::regex kTick(R"(\["tick",(\d+)\])");
    for (std::sregex_iterator it(delivered.begin(), delivered.end(), kTick), end; it != end; ++it)
        ticks.push_back((*it)[1]);
    EXPECT_EQ(ticks, (std::vector<std::string>{"0", "1", "2"}));
    for (const auto& made : web.journal.calls())
        EXPECT_EQ(made.thread, GetCurrentThreadId()) << made.method;
}

TEST_F(WindowTest, RefusesForeignNavigationsAndNewWindows) {
    const std::vector<std::string> foreign = {kForeign, "file:///C:/Users/x/a.html",
                                              "data:text/html,<p>x</p>", "about:blank",
                                              "http://app.quenlark.invalid.example/"};
    std::vector<std::string> let_through;
    bool own_frame_refused = true;
    web.after_load({
        act([&] {
            for (const auto& uri : foreign)
                for (Navigation kind :
                     {Navigation::TopFrame, Navigation::Frame, Navigation::NewWindow})
                    if (!web.navigate(kind, uri)) let_through.push_back(uri);
            own_frame_refused = web.navigate(Navigation::Frame, private_uri("docs/a.html"));
        }),
        close_through_the_page(),
    });
    ASSERT_TRUE(run());
    EXPECT_EQ(let_through, std::vector<std::string>{});
    EXPECT_FALSE(own_frame_refused);
}

TEST_F(WindowTest, RefusesReloadsAndNeverSettlesANewDocumentsCallWithAnOldReply) {
    bool reload_refused = false;
    web.after_load({
        act([&] {
            call(1, "hold");
            web.reload();
            reload_refused = web.document == 1;
            // Should a new document come all the same, its calls count from 1 again.
            web.new_document();
            call(1, "echo", R"({"text":"new"})");
            commands.release.set_value();
        }),
        // The held call ends on a worker and posts its reply; it is handled before the next
        // step runs.
        act([&] {
            MSG queued;
            while (!PeekMessageW(&queued, web.window(), WM_APP, WM_APP + 0xFF, PM_NOREMOVE))
                Sleep(1);
        }),
        close_through_the_page(),
    });
    ASSERT_TRUE(run());
    EXPECT_TRUE(reload_refused);
    std::vector<std::string> to_new_document;
    for (const auto& message : web.posted_to(2))
        if (message.text.rfind("1:", 0) == 0) to_new_document.push_back(message.text);
    EXPECT_EQ(to_new_document, std::vector<std::string>{reply(1, "new")});
    EXPECT_TRUE(web.posted_to(1).empty());
}

// Anyone on the desktop can post the window any message: one that once carried a job
// pointer now only wakes the queue, whatever its parameters.
TEST_F(WindowTest, AForeignWakeUpMessageCarriesNothingThatRuns) {
    web.after_load({
        act([&] {
            PostMessageW(web.window(), WM_APP + 1, 0, 0);
            PostMessageW(web.window(), WM_APP + 1, 0, 0x1234);
            call(1, "echo", R"({"text":"still here"})");
        }),
        close_through_the_page(),
    });
    ASSERT_TRUE(run());
    ASSERT_FALSE(web.posted.empty());
    EXPECT_EQ(web.posted.front().text, reply(1, "still here"));
}

// A job posted before the window exists, or while its message could not be posted, waits
// in the queue and runs on the window's thread, where whatever it holds is also let go.
TEST(WindowMainThread, KeepsJobsUntilTheWindowCanRunThemOnItsThread) {
    struct Witness {
        DWORD* released_on;
        ~Witness() {
            if (released_on != nullptr) *released_on = GetCurrentThreadId();
        }
    };
    WindowMainThread main_thread;
    DWORD ran_on = 0;
    DWORD released_on = 0;
    std::thread worker([&] {
        auto witness = std::make_shared<Witness>(Witness{&released_on});
        main_thread.post([&ran_on, witness] { ran_on = GetCurrentThreadId(); });
    });
    worker.join();
    EXPECT_EQ(ran_on, 0u);

    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        auto* queue = reinterpret_cast<WindowMainThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (queue != nullptr && message == kWakeMessage) {
            queue->run_queued();
            return 0;
        }
        return DefWindowProcW(window, message, w, l);
    };
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"QuenlarkMainThreadTest";
    ASSERT_NE(RegisterClassExW(&type), 0);
    HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&main_thread));
    main_thread.attach(window);
    MSG message;
    while (ran_on == 0 && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    EXPECT_EQ(ran_on, GetCurrentThreadId());
    EXPECT_EQ(released_on, GetCurrentThreadId());
    DestroyWindow(window);
}

// Each set-up step whose failure would leave a blank window or a null web view ends the
// set-up with its cause instead.
class SetupFailure : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SetupFailure, EndsTheSetupWithItsCause) {
    web.journal.refuse(GetParam(), E_ACCESSDENIED);
    auto ran = run();
    ASSERT_FALSE(ran);
    EXPECT_NE(ran.error().find("(0x80070005)"), std::string::npos) << ran.error();
    EXPECT_TRUE(web.navigated.empty() || std::string(GetParam()) == "View.Navigate");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SetupFailure,
    ::testing::Values("Controller.get_CoreWebView2", "View.add_WebResourceRequested",
                      "View.AddWebResourceRequestedFilter", "View.add_NavigationStarting",
                      "View.add_FrameNavigationStarting", "View.add_NewWindowRequested",
                      "View.add_WebMessageReceived", "View.add_ContentLoading",
                      "View.add_ProcessFailed", "View.AddScriptToExecuteOnDocumentCreated",
                      "View.Navigate"),
    [](const auto& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// A fixed-size window: maximising is refused by every road, and the page is told so.
TEST_F(WindowTest, NeitherMaximisesNorMovesWhenAskedToMaximise) {
    RECT before{}, after{};
    bool zoomed = true;
    web.after_load({
        act([&] {
            GetWindowRect(web.window(), &before);
            call(1, "window|toggle_maximize");
            SendMessageW(web.window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            SendMessageW(web.window(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
            call(2, "window|is_maximizable");
            GetWindowRect(web.window(), &after);
            zoomed = IsZoomed(web.window()) != FALSE;
        }),
        close_through_the_page(),
    });
    ASSERT_TRUE(run());
    EXPECT_FALSE(zoomed);
    EXPECT_EQ(std::tie(before.left, before.top, before.right, before.bottom),
              std::tie(after.left, after.top, after.right, after.bottom));
    ASSERT_GE(web.posted.size(), 2u);
    EXPECT_EQ(web.posted[1].text, reply(2, false));
}

// The runtime places its pop-ups (and reads the window for accessibility) from where it was
// last told the window is; minimising hides the view so that it can idle.
TEST_F(WindowTest, TellsTheWebViewOfMovesAndMinimising) {
    int notes_before = 0, notes_after = 0;
    bool visible_while_minimised = true;
    web.after_load({
        act([&] {
            notes_before = web.position_notes;
            SetWindowPos(web.window(), nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            notes_after = web.position_notes;
            call(1, "window|minimize");
            visible_while_minimised = web.visible;
        }),
        close_through_the_page(),
    });
    ASSERT_TRUE(run());
    EXPECT_GT(notes_after, notes_before);
    EXPECT_FALSE(visible_while_minimised);
}

TEST_F(WindowTest, AnAssetThatCannotBeReadIsAnsweredWithItsOwnStatus) {
    static const std::uint8_t kNotBrotli[] = {0xFF, 0xFF, 0xFF, 0xFF};
    static const Asset kBroken[] = {{"/index.html", kNotBrotli}};
    web.after_load({close_through_the_page()});
    ASSERT_TRUE(run_window_with(kBroken));
    ASSERT_FALSE(web.served.empty());
    EXPECT_EQ(web.served[0].status, 500);
    EXPECT_EQ(web.served[0].reason, "Internal Server Error");
}

// Before the page first loaded the window is still being set up; after, the installer ends
// at once (its frameless window could not even be closed without the page).
TEST_F(WindowTest, ALostWebViewBeforeTheFirstLoadFailsTheSetup) {
    web.fail_before_load(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    auto ran = run();
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error(), "the web view's browser process ended");
}

TEST_F(WindowTest, ALostPageProcessAfterTheLoadEndsTheInstaller) {
    web.after_load(
        {act([&] { web.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED); })});
    EXPECT_EXIT((void)run(), ::testing::ExitedWithCode(1),
                "Failed to run app: the web view.s page process ended");
}

}  // namespace
}  // namespace quenlark::shell

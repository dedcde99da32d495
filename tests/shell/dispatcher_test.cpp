/*
 * Drives the dispatcher through a fixture whose jobs wait in a queue until the test runs them, so
 * each step of a call can be seen on its own. A call passes the key check, then the lookup of its
 * name, the permission or argument check, and the handler, whose result reaches the reply
 * callback. The fixture's handlers note their names in a shared list, which shows whether a
 * refused call got that far. The last tests cover what surrounds a call: parsing the message,
 * encoding the reply and generating the key.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "shell/bridge_message.h"

namespace quenlark::shell {
namespace {

// Queues instead of running, so that a test decides when the worker and the main thread act.
class QueuedJobs final : public TaskRunner, public MainThread {
public:
    // Worker tasks and main-thread jobs share one queue, so they run in the order they were handed
    // over: for an async command first the task, then the reply that the task posts.
    void run_task(std::function<void()> task) override { m_jobs.push_back(std::move(task)); }
    void post(std::function<void()> job) override { m_jobs.push_back(std::move(job)); }
    // Runs the oldest job, or returns false when none is left. The job leaves the queue before it
    // runs because it may push another one; a loop on run_one() therefore also runs jobs added
    // along the way.
    bool run_one() {
        if (m_jobs.empty()) return false;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        job();
        return true;
    }

private:
    std::deque<std::function<void()>> m_jobs;
};

// Keeps the events in the order they were emitted and reports success for each, so a handler's
// emit does not fail here.
class RecordingSink final : public EventSink {
public:
    Result<void> emit(std::string_view event, const Json& payload) override {
        emitted.push_back({std::string(event), payload});
        return {};
    }
    std::vector<std::pair<std::string, Json>> emitted;
};

const char* key_text = "k3y";

// One dispatcher with everything it refers to. The dispatcher is declared last, so the queue, the
// sink and the list are built before it and destroyed after it. The handlers capture this, so a
// fixture must stay where it was built for as long as its tables are in use.
struct Fixture {
    Fixture() : dispatcher(CallKey(key_text), commands(), operations(), jobs, jobs, sink) {}

    CommandTable commands() {
        // Makes a handler that notes its name and returns its arguments unchanged, so the reply
        // shows exactly what reached the command, undeclared keys included.
        auto record = [this](const char* name) {
            return [this, name](const Json& args, EventSink&) -> Result<Json> {
                ran.push_back(name);
                return args;
            };
        };
        return {
            {"get_available_drives",
             {},
             Mode::Sync,
             [](const Json&, EventSink&) -> Result<Json> { return Json::array({"C:"}); }},
            {"launch_app", {{"installPath", ArgType::String}}, Mode::Sync, record("launch_app")},
            {"create_shortcuts",
             {{"installPath", ArgType::String},
              {"createDesktop", ArgType::Boolean},
              {"createStartMenu", ArgType::Boolean}},
             Mode::Sync,
             record("create_shortcuts")},
            {"install_app",
             {{"driveLetter", ArgType::String}, {"language", ArgType::String}},
             Mode::Async,
             [this](const Json&, EventSink& events) -> Result<Json> {
                 ran.push_back("install_app");
                 (void)events.emit("install-progress", 100);
                 return Json{
                     {"success", true}, {"install_path", "C:\\Quenlark"}, {"error", nullptr}};
             }},
            {"fails",
             {},
             Mode::Sync,
             [](const Json&, EventSink&) -> Result<Json> {
                 // Neither this handler nor the throwing one writes to ran; the case table relies
                 // on that when it expects an empty list after every error.
                 return fail("Failed to open zip: gone");
             }},
            {"throws",
             {},
             Mode::Sync,
             [](const Json&, EventSink&) -> Result<Json> { throw std::runtime_error("thrown"); }},
        };
    }

    // Holds one operation that the main page may call and one that it may not. Since set_size is
    // registered, its refusal must come from the permission check and not from a missing entry.
    ShellOperations operations() {
        ShellOperations table;
        table["window|minimize"] = [this](const Json&) -> Result<Json> {
            ran.push_back("minimize");
            return Json();
        };
        table["window|set_size"] = [this](const Json&) -> Result<Json> {
            ran.push_back("set_size");
            return Json();
        };
        return table;
    }

    // Dispatches and runs every queued job; gives the settled outcome as {ok} or {error}.
    Json call(const std::string& name, const Json& args, bool bytes = false,
              const std::string& key = key_text) {
        // A callback that never runs leaves this text, which equals no expected outcome, so a lost
        // reply fails the comparison.
        Json outcome = "unsettled";
        dispatcher.dispatch({key, name, args, bytes}, [&outcome](Result<Json> result) {
            outcome = result.ok() ? Json{{"ok", result.value()}} : Json{{"error", result.error()}};
        });
        // An async call needs two rounds, the task and then its reply. A sync call has already
        // settled inside dispatch and leaves nothing to run.
        while (jobs.run_one()) {
        }
        return outcome;
    }

    QueuedJobs jobs;
    RecordingSink sink;
    std::vector<std::string> ran;
    Dispatcher dispatcher;
};

// These two build the same one-key objects as Fixture::call, so outcomes can be compared directly.
Json rejected(const std::string& text) { return {{"error", text}}; }
Json resolved(const Json& value) { return {{"ok", value}}; }

// For example, invalid("language", "install_app", "x") gives: invalid args `language` for command
// `install_app`: x
std::string invalid(const std::string& key, const std::string& name, const std::string& detail) {
    return "invalid args `" + key + "` for command `" + name + "`: " + detail;
}

TEST(Dispatcher, AnswersEveryCallAsTheTableSays) {
    // Also expected when the arguments are an array, null or a text: anything but an object counts
    // as having no keys.
    const std::string missing_path =
        invalid("installPath", "launch_app", "command launch_app missing required key installPath");
    auto wrong_path = [](const std::string& found) {
        return invalid("installPath", "launch_app",
                       "invalid type: " + found + ", expected a string");
    };
    struct Case {
        std::string name;
        Json args;
        bool bytes;
        Json expected;
    };
    // Arguments are checked in declared order and the first bad one is reported: with
    // createDesktop a text and createStartMenu absent, the error names createDesktop. A bytes
    // payload is refused only when the command declares arguments, so get_available_drives still
    // resolves. Names match exactly, including case and trailing spaces. A name with "|" is an
    // operation: a forbidden one fails on permission whether registered or not, while image|new is
    // permitted but has no entry and gets the platform error.
    const Case cases[] = {
        {"get_available_drives", Json::object(), false, resolved(Json::array({"C:"}))},
        {"get_available_drives", {{"extra", 1}}, false, resolved(Json::array({"C:"}))},
        {"get_available_drives", nullptr, true, resolved(Json::array({"C:"}))},
        {"launch_app",
         {{"installPath", "C:\\Q"}, {"extra", true}},
         false,
         resolved({{"installPath", "C:\\Q"}, {"extra", true}})},
        {"launch_app", Json::object(), false, rejected(missing_path)},
        {"launch_app", Json::array({1}), false, rejected(missing_path)},
        {"launch_app", nullptr, false, rejected(missing_path)},
        {"launch_app", "text", false, rejected(missing_path)},
        {"launch_app", {{"installPath", nullptr}}, false, rejected(wrong_path("null"))},
        {"launch_app", {{"installPath", 1}}, false, rejected(wrong_path("integer `1`"))},
        {"launch_app", {{"installPath", -3}}, false, rejected(wrong_path("integer `-3`"))},
        {"launch_app",
         {{"installPath", 18446744073709551615ull}},
         false,
         rejected(wrong_path("integer `18446744073709551615`"))},
        {"launch_app", {{"installPath", 1.5}}, false, rejected(wrong_path("floating point `1.5`"))},
        {"launch_app", {{"installPath", 2.0}}, false, rejected(wrong_path("floating point `2.0`"))},
        {"launch_app", {{"installPath", true}}, false, rejected(wrong_path("boolean `true`"))},
        {"launch_app", {{"installPath", Json::array()}}, false, rejected(wrong_path("sequence"))},
        {"launch_app", {{"installPath", Json::object()}}, false, rejected(wrong_path("map"))},
        {"launch_app",
         {{"installPath", "x"}},
         true,
         rejected(invalid("installPath", "launch_app",
                          "command launch_app expected a value for key installPath but the IPC "
                          "call used a bytes payload"))},
        {"create_shortcuts",
         {{"installPath", "C:\\Q"}, {"createDesktop", 1}, {"createStartMenu", true}},
         false,
         rejected(invalid("createDesktop", "create_shortcuts",
                          "invalid type: integer `1`, expected a boolean"))},
        {"create_shortcuts",
         {{"installPath", "C:\\Q"}, {"createDesktop", "yes\"\n"}},
         false,
         rejected(invalid("createDesktop", "create_shortcuts",
                          "invalid type: string \"yes\\\"\\n\", expected a boolean"))},
        {"create_shortcuts",
         {{"installPath", "C:\\Q"}, {"createDesktop", false}},
         false,
         rejected(invalid("createStartMenu", "create_shortcuts",
                          "command create_shortcuts missing required key createStartMenu"))},
        {"install_app", Json::object(), false,
         rejected(invalid("driveLetter", "install_app",
                          "command install_app missing required key driveLetter"))},
        {"Launch_App", {{"installPath", "C:\\Q"}}, false, rejected("Command Launch_App not found")},
        {"launch_app ",
         {{"installPath", "C:\\Q"}},
         false,
         rejected("Command launch_app  not found")},
        {"", Json::object(), false, rejected("Command  not found")},
        {"window|minimize", Json::object(), false, resolved(nullptr)},
        {"window|set_size", Json::object(), false,
         rejected("Command window|set_size not allowed by ACL")},
        {"window|hide", Json::object(), false, rejected("Command window|hide not allowed by ACL")},
        {"window|set_position", Json::object(), false,
         rejected("Command window|set_position not allowed by ACL")},
        {"fs|read_file", Json::object(), false,
         rejected("Command fs|read_file not allowed by ACL")},
        {"image|new", Json::object(), false,
         rejected("Operation image|new is not available on this platform")},
        {"fails", Json::object(), false, rejected("Failed to open zip: gone")},
        {"throws", Json::object(), false, rejected("thrown")},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so ran holds only what this call did.
        Fixture fixture;
        SCOPED_TRACE(c.name + " " + c.args.dump() + (c.bytes ? " bytes" : ""));
        EXPECT_EQ(fixture.call(c.name, c.args, c.bytes), c.expected);
        // A rejected call never reaches its command or operation.
        if (c.expected.contains("error")) EXPECT_TRUE(fixture.ran.empty());
    }
}

TEST(Dispatcher, UninstallersPageReachesOnlyTheWindowsOwnOperations) {
    const std::pair<std::string, bool> cases[] = {
        {"window|close", true},     {"window|minimize", true}, {"window|start_dragging", true},
        {"window|set_size", false}, {"event|listen", false},   {"path|join", false},
        {"app|version", false},     {"fs|read_file", false},
    };
    for (const auto& [operation, permitted] : cases) {
        // The permission is asked for directly here, without a dispatcher, so operations with no
        // entry in the table can be covered too.
        EXPECT_EQ(is_permitted(operation, PageRole::Uninstaller), permitted) << operation;
    }
    Fixture fixture;
    // Borrows the fixture's tables, queue and sink; only the role differs from the fixture's own
    // dispatcher.
    Dispatcher uninstaller(CallKey(key_text), fixture.commands(), fixture.operations(),
                           fixture.jobs, fixture.jobs, fixture.sink, PageRole::Uninstaller);
    std::vector<Result<Json>> replies;
    for (const char* name : {"window|minimize", "event|listen"})
        uninstaller.dispatch({key_text, name, Json::object(), false},
                             [&](Result<Json> result) { replies.push_back(std::move(result)); });
    // No queued job has been run, so both replies must have come from within dispatch. The
    // assertion stops the test before the indexing below could go out of range.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[0].ok());
    EXPECT_EQ(replies[1].error(), "Command event|listen not allowed by ACL");
}

TEST(Dispatcher, WrongOrMissingKeyRunsNothing) {
    // Near misses of "k3y": empty, last letter changed, a space added, other case, and cut short.
    // Each gets the same refusal for a command as for an operation, so the answer does not tell
    // which part was wrong.
    for (const std::string key : {"", "k3z", "k3y ", "K3Y", "k3"}) {
        Fixture fixture;
        EXPECT_EQ(fixture.call("launch_app", {{"installPath", "C:\\Q"}}, false, key),
                  rejected(kRefusedCallText));
        EXPECT_EQ(fixture.call("window|minimize", Json::object(), false, key),
                  rejected(kRefusedCallText));
        EXPECT_TRUE(fixture.ran.empty());
    }
}

TEST(Dispatcher, AsyncCommandRunsOnTheWorkerAndSettlesOnTheMainThread) {
    Fixture fixture;
    std::vector<std::string> order;
    fixture.dispatcher.dispatch(
        {key_text, "install_app", {{"driveLetter", "C:"}, {"language", "en"}}, false},
        [&](Result<Json> result) {
            order.push_back(result.ok() ? result.value().dump() : result.error());
        });
    EXPECT_TRUE(order.empty());           // the main thread returned at once
    ASSERT_TRUE(fixture.jobs.run_one());  // the worker's task
    EXPECT_EQ(fixture.ran, std::vector<std::string>{"install_app"});
    EXPECT_TRUE(order.empty());  // the reply waits for the main thread
    ASSERT_TRUE(fixture.jobs.run_one());
    // The keys stand in the order the handler wrote them, not sorted, so Json has to keep
    // insertion order.
    EXPECT_EQ(order, std::vector<std::string>{
                         R"({"success":true,"install_path":"C:\\Quenlark","error":null})"});
    ASSERT_EQ(fixture.sink.emitted.size(), 1u);
    EXPECT_EQ(fixture.sink.emitted[0].second, 100);
}

TEST(Dispatcher, AsyncCommandChecksItsArgumentsInsideTheTask) {
    Fixture fixture;
    Json outcome;
    fixture.dispatcher.dispatch({key_text, "install_app", {{"language", 1}}, false},
                                [&](Result<Json> result) {
                                    outcome = result.ok() ? Json("resolved") : Json(result.error());
                                });
    // Still null after dispatch: bad arguments of an async command are not reported at once but
    // through the queue, like any other result of it.
    EXPECT_TRUE(outcome.is_null());
    while (fixture.jobs.run_one()) {
    }
    // The language is of the wrong type as well, but driveLetter is declared first and so is the
    // one reported.
    EXPECT_EQ(outcome, invalid("driveLetter", "install_app",
                               "command install_app missing required key driveLetter"));
    EXPECT_TRUE(fixture.ran.empty());
}

TEST(Dispatcher, RefusesANameRegisteredTwice) {
    QueuedJobs jobs;
    RecordingSink sink;
    auto answer = [](const Json&, EventSink&) -> Result<Json> { return Json(); };
    // A name that merely begins with another is no duplicate.
    CommandTable unique{{"echo", {}, Mode::Sync, answer}, {"echo_twice", {}, Mode::Sync, answer}};
    EXPECT_TRUE(Dispatcher::create(CallKey(key_text), unique, {}, jobs, jobs, sink).ok());

    // The two entries are not neighbours and differ in arguments and mode: the name alone decides.
    CommandTable twice{{"echo", {}, Mode::Sync, answer},
                       {"other", {}, Mode::Sync, answer},
                       {"echo", {{"text", ArgType::String}}, Mode::Async, answer}};
    auto refused = Dispatcher::create(CallKey(key_text), twice, {}, jobs, jobs, sink);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Command echo is registered twice");
}

TEST(BridgeMessage, MalformedMessagesCarryNoKey) {
    // Puts depth arrays inside the message object, which counts as a level itself: 63 arrays make
    // 64 levels and are accepted, 64 make 65 and are refused. The million-deep text would overflow
    // the stack of a parser that recursed without a limit.
    auto nested = [](std::size_t depth) {
        return R"({"key":"k","name":"n","args":)" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    for (const std::string& text : {std::string(), std::string("not json"), std::string("[1]"),
                                    std::string(R"({"key": 5, "name": "x"})"), std::string("null"),
                                    nested(64), nested(1'000'000)}) {
        // An empty key is one the dispatcher refuses, so a message that cannot be read ends up
        // running nothing.
        EXPECT_EQ(parse_call(text).key, "") << text.substr(0, 40);
    }
    EXPECT_EQ(parse_call(nested(63)).key, "k") << "64 levels with the message itself";
    EXPECT_EQ(parse_call(R"({"key":"k","name":"[[[[","args":"]]{{"})").name, "[[[[")
        << "brackets in texts do not count";
    Call call = parse_call(R"({"key":"k","name":"n","args":{"a":1},"bytes":true})");
    EXPECT_EQ(call.key, "k");
    EXPECT_EQ(call.name, "n");
    EXPECT_EQ(call.args, Json({{"a", 1}}));
    EXPECT_TRUE(call.bytes_payload);
    // A reply carries either the error text or the value, with "ok" telling the page which one to
    // expect.
    EXPECT_EQ(encode_reply(fail("no")), R"({"ok":false,"error":"no"})");
    EXPECT_EQ(encode_reply(Json{{"b", 1}, {"a", 2}}), R"({"ok":true,"value":{"b":1,"a":2}})");
}

TEST(CallKey, IsFreshRandomHexAndComparedExactly) {
    auto first = CallKey::generate();
    auto second = CallKey::generate();
    // Generating a key can fail, and the lines below dereference both results.
    ASSERT_TRUE(first.ok() && second.ok());
    // 64 hex digits stand for 32 bytes, so two equal keys in the comparison below are not a
    // realistic chance.
    EXPECT_EQ(first->text().size(), 64u);
    EXPECT_EQ(first->text().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(first->text(), second->text());
    EXPECT_TRUE(first->matches(first->text()));
    EXPECT_FALSE(first->matches(second->text()));
    // A correct beginning is not enough: 63 of the 64 digits must not match.
    EXPECT_FALSE(first->matches(first->text().substr(0, 63)));
}

}  // namespace
}  // namespace quenlark::shell

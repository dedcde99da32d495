// Bridge messages (call key, command name, argument JSON) through decoding and dispatch.
// Every call must be answered exactly once, with a value or with one of the bridge's own
// texts, and the answer must encode to JSON that reads back.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "shell/app_operations.h"
#include "shell/bridge/bridge_message.h"
#include "shell/bridge/dispatcher.h"
#include "shell/bridge/event_hub.h"
#include "shell/event_operations.h"
#include "shell/path_operations.h"

using namespace quenlark;
using namespace quenlark::shell;

namespace {

// Parses each input as a bridge message, dispatches it and checks the reply. One Bridge joins the
// real dispatcher, event hub and shell operations to command handlers that only echo, while
// InlineJobs replaces the threads with a queue that the fuzz target drains itself. An error reply
// must match one of the texts that the is_..._text helpers rebuild from the call, and each reply
// must survive encoding and parsing.
constexpr const char* kKeyText = "fuzz-key";

// Runs tasks and main-thread jobs in order, on the calling thread.
class InlineJobs final : public TaskRunner, public MainThread {
public:
    void run_task(std::function<void()> task) override { m_jobs.push_back(std::move(task)); }
    void post(std::function<void()> job) override { m_jobs.push_back(std::move(job)); }
    // The job leaves the queue before it runs, because it may queue more. Those run in the same
    // call, so a task that posts a follow-up to the main thread is carried through to its end.
    void run_all() {
        while (!m_jobs.empty()) {
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            job();
        }
    }

private:
    std::deque<std::function<void()>> m_jobs;
};

// Giving the arguments back puts fuzzed JSON into successful replies, so encode_reply is tested on
// it too.
Result<Json> echo(const Json& args, EventSink&) { return args; }

// The application's command shapes, with handlers that only echo.
CommandTable commands() {
    return {
        {"get_available_drives", {}, Mode::Sync, echo},
        {"install_app",
         {{"driveLetter", ArgType::String}, {"language", ArgType::String}},
         Mode::Async,
         echo},
        {"create_shortcuts",
         {{"installPath", ArgType::String},
          {"createDesktop", ArgType::Boolean},
          {"createStartMenu", ArgType::Boolean}},
         Mode::Sync,
         echo},
        {"launch_app", {{"installPath", ArgType::String}}, Mode::Sync, echo},
    };
}

// Member order matters: the dispatcher is built from jobs and hub, so they must be declared first.
// The same InlineJobs serves as task runner and as main thread, which keeps both kinds of work in
// one ordered queue.
struct Bridge {
    InlineJobs jobs;
    EventHub hub{[] {}};
    Dispatcher dispatcher{CallKey(kKeyText), commands(), operations(), jobs, jobs, hub};

    ShellOperations operations() {
        ShellOperations table;
        add_app_operations(table);
        add_path_operations(table);
        add_event_operations(table, hub);
        return table;
    }
};

// Rebuilds the opening of the message for each argument of the named command and, where it fits,
// checks the cause after it. A missing key or a bytes payload must match in full. For a wrong type
// only both ends are compared: a number for installPath of launch_app must give a cause that
// starts with "invalid type: " and ends with ", expected a string".
bool is_argument_text(const Call& call, const std::string& text) {
    for (const Command& command : commands()) {
        if (command.name != call.name) continue;
        for (const ArgSpec& arg : command.args) {
            std::string head =
                "invalid args `" + arg.key + "` for command `" + command.name + "`: ";
            if (!text.starts_with(head)) continue;
            std::string_view cause = std::string_view(text).substr(head.size());
            if (cause == "command " + command.name + " expected a value for key " + arg.key +
                             " but the IPC call used a bytes payload" ||
                cause == "command " + command.name + " missing required key " + arg.key) {
                return true;
            }
            std::string expected =
                arg.type == ArgType::String ? ", expected a string" : ", expected a boolean";
            return cause.starts_with("invalid type: ") && cause.ends_with(expected);
        }
    }
    return false;
}

// Argument errors of the shell operations name a member between backticks, so only the text around
// the name is fixed.
bool is_operation_text(const std::string& text) {
    static const std::string_view prefixes[] = {
        "expected a string member `", "expected a number member `", "expected an integer member `"};
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix) && text.ends_with("`")) return true;
    }
    return text == "expected an array member `paths`" || text == "expected only strings in `paths`";
}

// The call's name comes from the input, so the expected texts are built around whatever was
// parsed, unknown names included.
bool is_bridge_text(const Call& call, const std::string& text) {
    return text == kRefusedCallText || text == "Command " + call.name + " not found" ||
           text == "Command " + call.name + " not allowed by ACL" ||
           text == "Operation " + call.name + " is not available on this platform" ||
           is_argument_text(call, text) || is_operation_text(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and reused for later inputs, so state in the dispatcher and hub carries over
    // between them.
    static Bridge bridge;
    std::string_view message(reinterpret_cast<const char*>(data), size);
    Call call = parse_call(message);

    // Counted apart from the answer, because a second reply would simply replace the first in the
    // optional.
    int replies = 0;
    std::optional<Result<Json>> answer;
    bridge.dispatcher.dispatch(call, [&](Result<Json> result) {
        ++replies;
        answer.emplace(std::move(result));
    });
    // Queued work must finish before the checks, since a reply may come only from a job. It must
    // also finish before this function returns, as the callback refers to its local variables.
    bridge.jobs.run_all();
    (void)bridge.hub.take_delivery_script();
    FUZZ_CHECK(replies == 1, "answered %d times", replies);
    // The check above guarantees that an answer is present.
    if (!answer->ok()) {
        FUZZ_CHECK(is_bridge_text(call, answer->error()),
                   "call %s answered with a foreign text: %s", call.name.c_str(),
                   answer->error().c_str());
    }

    std::string encoded = encode_reply(*answer);
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // fails the next check. A missing "ok" reads as null and fails it as well.
    Json read_back = Json::parse(encoded, nullptr, false);
    FUZZ_CHECK(read_back.is_object() && read_back["ok"].is_boolean(),
               "reply does not read back: %s", encoded.c_str());
    FUZZ_CHECK(read_back["ok"].get<bool>() == answer->ok(), "reply says the opposite");
    return 0;
}

#pragma once
// What the bridge knows of an application command: its name, the arguments it decodes
// (in order), where it runs, and the handler. Free of any GUI toolkit so that engine
// adapters and unit tests can use it.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quenlark::shell {

// JSON values on the bridge keep their members in insertion order, so records reach the
// page with their fields in declaration order.
using Json = nlohmann::ordered_json;

enum class ArgType { String, Boolean };

struct ArgSpec {
    std::string key;
    ArgType type;
};

// Sends a named event with a JSON payload to the page. Callable from any thread.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual Result<void> emit(std::string_view event, const Json& payload) = 0;
};

enum class Mode {
    Sync,   // runs to its end inside the call, on the main thread
    Async,  // runs as a task on the worker pool; the call settles when it ends
};

// The handler receives the argument object after the bridge has checked every key of
// `args`; its error text becomes the rejection value.
using Handler = std::function<Result<Json>(const Json& args, EventSink& events)>;

struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    Mode mode = Mode::Sync;
    Handler run;
};

using CommandTable = std::vector<Command>;

}  // namespace quenlark::shell

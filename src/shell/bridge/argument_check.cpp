/*
 * Tests the declared arguments for presence and type and wraps the first problem in a rejection
 * text. key_problem signals success with an empty text, which check_arguments takes as leave to
 * try the next key. Keys the command does not declare are ignored.
 */
#include "shell/bridge/argument_check.h"

#include "shell/bridge/json_kind.h"

namespace quenlark::shell {

namespace {

bool has_type(const Json& value, ArgType type) {
    return type == ArgType::String ? value.is_string() : value.is_boolean();
}

const char* expected_text(ArgType type) {
    return type == ArgType::String ? "a string" : "a boolean";
}

std::string key_problem(const Command& command, const ArgSpec& arg, const Json& args,
                        bool bytes_payload) {
    // A bytes payload fails at the first declared key whatever args holds, while a command without
    // arguments still passes.
    if (bytes_payload) {
        return "command " + command.name + " expected a value for key " + arg.key +
               " but the IPC call used a bytes payload";
    }
    auto found = args.is_object() ? args.find(arg.key) : args.end();
    if (!args.is_object() || found == args.end()) {
        return "command " + command.name + " missing required key " + arg.key;
    }
    // A key that is present but null reaches this test and is reported as an invalid type, not as
    // missing.
    if (!has_type(*found, arg.type)) {
        return std::string("invalid type: ") + describe_json_value(*found) + ", expected " +
               expected_text(arg.type);
    }
    return {};
}

}  // namespace

Result<void> check_arguments(const Command& command, const Json& args, bool bytes_payload) {
    for (const ArgSpec& arg : command.args) {
        std::string problem = key_problem(command, arg, args, bytes_payload);
        if (!problem.empty()) {
            return fail("invalid args `" + arg.key + "` for command `" + command.name +
                        "`: " + problem);
        }
    }
    return {};
}

}  // namespace quenlark::shell

/*
 * Reads required, typed members from JSON arguments, turning a wrong shape into an error that
 * names the key.
 */
#include "shell/shell_operation.h"

namespace quenlark::shell {

Result<std::string> string_member(const Json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string()) {
        return fail(std::string("expected a string member `") + key + "`");
    }
    return args[key].get<std::string>();
}

Result<double> number_member(const Json& args, const char* key) {
    // The tests run in this order so that the key is looked up only in an object that has it.
    if (!args.is_object() || !args.contains(key) || !args[key].is_number()) {
        return fail(std::string("expected a number member `") + key + "`");
    }
    return args[key].get<double>();
}

}  // namespace quenlark::shell

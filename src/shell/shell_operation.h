#pragma once
// The shell's own operations ("group|operation"), each a synchronous handler run on the
// main thread. Which of them the page may call is decided by the permission table.

#include <functional>
#include <map>
#include <string>

#include "platform/result.h"
#include "shell/bridge/command.h"

namespace quenlark::shell {

using ShellOperation = std::function<Result<Json>(const Json& args)>;
using ShellOperations = std::map<std::string, ShellOperation, std::less<>>;

// Reads a required member of an operation's argument object.
Result<std::string> string_member(const Json& args, const char* key);
Result<double> number_member(const Json& args, const char* key);

}  // namespace quenlark::shell

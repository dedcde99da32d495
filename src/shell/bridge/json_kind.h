#pragma once
// Describes a JSON value the way a typed JSON decoder names what it found, for the
// bridge's "invalid type" rejections: "null", "boolean `true`", "integer `1`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".

#include <string>

#include "shell/bridge/command.h"

namespace quenlark::shell {

std::string describe_json_value(const Json& value);

}  // namespace quenlark::shell

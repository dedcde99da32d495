#include "shell/bridge/bridge_script.h"

namespace quenlark::shell {

// The source is a function expression; the call key is hexadecimal, so it needs no escaping.
std::string bridge_script(std::string_view call_key, std::string_view transport) {
    std::string script(bridge_script_source());
    while (!script.empty() && (script.back() == '\n' || script.back() == ' ')) script.pop_back();
    script += "('";
    script += call_key;
    script += "', ";
    script += transport;
    script += ");\n";
    return script;
}

}  // namespace quenlark::shell

/*
 * Turns the outcome of an installation into a log line and into JSON.
 */
#include "install/install_result.h"

namespace quenlark::install {

std::string outcome_text(const Result<InstallResult>& result) {
    if (!result) return "failed: " + result.error();
    // A soft failure sits inside a Result that holds a value, so it needs this second test.
    if (!result->success) return "failed: " + result->error.value_or("");
    return "installed, program in " + result->install_path;
}

void to_json(nlohmann::ordered_json& json, const InstallResult& result) {
    json = nlohmann::ordered_json::object();
    json["success"] = result.success;
    json["install_path"] = result.install_path;
    json["error"] = result.error ? nlohmann::ordered_json(*result.error) : nullptr;
}

}  // namespace quenlark::install

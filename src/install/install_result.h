#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/result.h"

namespace quenlark::install {

// The outcome of one installation as the page receives it.
struct InstallResult {
    bool success = false;
    std::string install_path;          // never null on the wire; empty on failure
    std::optional<std::string> error;  // null on success

    static InstallResult succeeded(std::string install_path) {
        return {true, std::move(install_path), std::nullopt};
    }
    // A soft failure resolves the call with `success` false; hard failures reject it
    // instead and never become an InstallResult.
    static InstallResult soft_failure(std::string message) {
        return {false, {}, std::move(message)};
    }
};

// One line for the log: where it was installed, or why not.
std::string outcome_text(const Result<InstallResult>& result);

// Members in declaration order: "success", "install_path", "error".
void to_json(nlohmann::ordered_json& json, const InstallResult& result);

}  // namespace quenlark::install

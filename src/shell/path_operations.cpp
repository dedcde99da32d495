/*
 * Registers handlers that work on path text. Each registered handler checks its JSON argument
 * first, so a missing or mistyped member becomes a failed Result, not a path. One-path operations
 * go through on_path, while join and resolve share on_paths and differ only in the starting path.
 * Apart from resolve, which reads the current directory, the results come from the text alone, so
 * a path need not exist.
 */
#include "shell/path_operations.h"

#include <filesystem>

namespace quenlark::shell {

namespace {

namespace fs = std::filesystem;

using PathFunction = Json (*)(const fs::path&);

ShellOperation on_path(PathFunction function) {
    return [function](const Json& args) -> Result<Json> {
        auto path = string_member(args, "path");
        if (!path) return fail(path);
        return function(fs::path(*path));
    };
}

Result<std::vector<std::string>> path_list(const Json& args) {
    if (!args.is_object() || !args.contains("paths") || !args["paths"].is_array()) {
        return fail("expected an array member `paths`");
    }
    std::vector<std::string> parts;
    for (const auto& part : args["paths"]) {
        if (!part.is_string()) return fail("expected only strings in `paths`");
        parts.push_back(part.get<std::string>());
    }
    return parts;
}

ShellOperation on_paths(bool absolute) {
    return [absolute](const Json& args) -> Result<Json> {
        auto parts = path_list(args);
        if (!parts) return fail(parts);
        fs::path joined = absolute ? fs::current_path() : fs::path();
        // An absolute part replaces what was joined before it: on POSIX "a", "/b", "c" gives
        // "/b/c".
        for (const std::string& part : *parts) joined /= part;
        // Folds "." and ".." as text, without following symbolic links: "a", "../b" gives "b".
        return Json(joined.lexically_normal().string());
    };
}

}  // namespace

void add_path_operations(ShellOperations& operations) {
    operations["path|basename"] =
        on_path([](const fs::path& p) -> Json { return p.filename().string(); });
    operations["path|dirname"] =
        on_path([](const fs::path& p) -> Json { return p.parent_path().string(); });
    operations["path|extname"] = on_path([](const fs::path& p) -> Json {
        std::string extension = p.extension().string();
        // extension() keeps the dot, which is dropped here: "a.tar.gz" gives "gz". A name such as
        // ".profile" has no extension, and substr(1) must not run on that empty string.
        return extension.empty() ? extension : extension.substr(1);
    });
    operations["path|is_absolute"] =
        on_path([](const fs::path& p) -> Json { return p.is_absolute(); });
    operations["path|normalize"] =
        on_path([](const fs::path& p) -> Json { return p.lexically_normal().string(); });
    operations["path|join"] = on_paths(false);
    operations["path|resolve"] = on_paths(true);
}

}  // namespace quenlark::shell

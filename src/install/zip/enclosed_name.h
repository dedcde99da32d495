#pragma once
// The relative path an entry may be written to, or none when its name could reach outside
// the directory it is extracted into or mean something else than a file on Windows.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quenlark::zip {

// Rejects names holding NUL, starting at a root ("/x", "\x") or a drive ("C:x"), whose
// ".." components climb above the start, or with a component Windows would turn into another
// name or a device (a ":", a trailing dot or space, CON, nul.txt, COM1 and the like). Both
// "/" and "\" separate components; the path keeps its "." and in-range ".." components,
// with every "\" turned into "/".
std::optional<std::filesystem::path> enclosed_name(std::string_view name);

}  // namespace quenlark::zip

#pragma once
// Shell Link (.lnk) files as [MS-SHLLINK] describes them: a header, a LinkInfo that locates
// the target by its local path, and the working directory.

#include <functional>
#include <string>

#include "platform/file_attributes.h"
#include "platform/result.h"

namespace quenlark::commands {

// Reads the attributes of the target named by its text path; the real file system on the
// system that resolves the link, a stand-in file in tests.
using AttributeProbe = std::function<Result<platform::FileAttributes>(const std::string& target)>;

class ShellLink {
public:
    // A link to `target` (a full local path such as C:\dir\app.exe, UTF-8). Fails with the
    // probe's cause when the target's attributes cannot be read.
    static Result<ShellLink> for_target(std::string target, const AttributeProbe& probe);

    void set_working_directory(std::string directory) {
        m_working_directory = std::move(directory);
    }

    // The file's bytes.
    std::string encode() const;

private:
    ShellLink(std::string target, platform::FileAttributes attributes)
        : m_target(std::move(target)), m_attributes(attributes) {}

    std::string header() const;
    std::string link_info() const;
    std::string string_data() const;

    std::string m_target;
    platform::FileAttributes m_attributes;
    std::string m_working_directory;
};

}  // namespace quenlark::commands

#pragma once
// A sandbox for shortcut tests: its own HOME, XDG folders, TMPDIR and a PATH that holds only
// the stub programs a test puts there. The real home is never touched.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/read_file.h"
#include "support/scoped_environment.h"

namespace quenlark::testing_support {

struct StubBehaviour {
    int exit_code = 0;
    bool create = false;  // create the shortcut named in the script
    std::string standard_output;
    std::string standard_error;
    int signal = 0;  // end by this signal instead of exiting
};

class ShortcutSandbox {
public:
    explicit ShortcutSandbox(const std::string& name) : m_scratch(name) {
        for (const char* dir : {"home", "config", "data", "tmp", "bin"}) {
            std::filesystem::create_directories(root() / dir);
        }
        m_environment.set("HOME", (root() / "home").string());
        m_environment.set("XDG_CONFIG_HOME", (root() / "config").string());
        m_environment.set("XDG_DATA_HOME", (root() / "data").string());
        m_environment.set("TMPDIR", (root() / "tmp").string());
        m_environment.set("PATH", bin().string());
        m_environment.unset("XDG_RUNTIME_DIR");
    }

    const std::filesystem::path& root() const { return m_scratch.path(); }
    std::filesystem::path bin() const { return root() / "bin"; }
    std::filesystem::path desktop() const { return root() / "home" / "Desktop"; }
    std::filesystem::path start_menu() const { return root() / "data" / "applications"; }
    std::filesystem::path private_dir() const {
        return root() / "tmp" / ("quenlark-" + std::to_string(::geteuid()));
    }
    std::filesystem::path log_file() const { return private_dir() / "quenlark_shortcut_log.txt"; }
    std::filesystem::path script_file() const {
        return private_dir() / "quenlark_create_shortcut.vbs";
    }
    ScopedEnvironment& environment() { return m_environment; }

    // Puts the stub program on PATH under `program` ("powershell" or "cscript").
    void add_stub(const std::string& program, const StubBehaviour& behaviour) {
        std::filesystem::path stub = bin() / program;
        std::filesystem::copy_file(QUENLARK_SOURCE_DIR "/tests/commands/shortcuts/shortcut_stub.py",
                                   stub, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        nlohmann::json description{{"exit", behaviour.exit_code},
                                   {"create", behaviour.create},
                                   {"stdout", behaviour.standard_output},
                                   {"stderr", behaviour.standard_error},
                                   {"signal", behaviour.signal}};
        std::ofstream(bin() / (program + ".json")) << description.dump();
    }

    // What the stub recorded: its arguments (and the script for cscript); none if it never ran.
    std::optional<nlohmann::json> stub_record(const std::string& program) const {
        std::filesystem::path record = bin() / (program + ".record.json");
        if (!std::filesystem::exists(record)) return std::nullopt;
        return nlohmann::json::parse(read_file(record));
    }

private:
    ScratchDir m_scratch;
    ScopedEnvironment m_environment;
};

}  // namespace quenlark::testing_support

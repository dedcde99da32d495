/*
 * Runs an installation for the page, one at a time in this process. The handler takes the run
 * guard, builds the request from the page's arguments, makes fresh services for this run, forwards
 * progress as events, logs the outcome and turns the result into JSON or a failure.
 */
#include "app/install_command.h"

#include <atomic>
#include <utility>

#include "install/machine_services.h"
#include "log/install_log.h"

namespace quenlark {
namespace {

// Two runs on one directory would delete each other's files, so a second call while one
// runs is refused rather than queued.
std::atomic<bool> g_install_running{false};

class RunGuard {
public:
    // exchange returns the earlier value, so of two simultaneous calls just one sees false and
    // becomes the owner. The other must leave the flag set on its way out, as it still belongs to
    // the running installation.
    RunGuard() : m_owner(!g_install_running.exchange(true)) {}
    ~RunGuard() {
        if (m_owner) g_install_running = false;
    }
    bool owner() const { return m_owner; }

private:
    bool m_owner;
};

}  // namespace

shell::Command install_command() {
    return install_command([] { return std::make_unique<install::MachineServices>(); });
}

shell::Command install_command(InstallServicesFactory make_services) {
    auto handler = [make_services = std::move(make_services)](
                       const shell::Json& args, shell::EventSink& events) -> Result<shell::Json> {
        RunGuard guard;
        if (!guard.owner()) return fail("Another installation is already running");

        install::InstallRequest request{args.at("driveLetter").get<std::string>(),
                                        args.at("language").get<std::string>()};
        auto services = make_services();
        // A progress event that cannot be delivered does not stop the installation.
        auto progress = [&events](int percent) { (void)events.emit("install-progress", percent); };
        auto result = install::install_app(request, *services, progress);
        log::event("install " + install::outcome_text(result));
        if (!result) return fail(result);
        return shell::Json(*result);
    };
    return shell::Command{
        "install_app",
        {{"driveLetter", shell::ArgType::String}, {"language", shell::ArgType::String}},
        shell::Mode::Async,
        std::move(handler)};
}

}  // namespace quenlark

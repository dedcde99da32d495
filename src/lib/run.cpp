#include "lib/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lib/build_app_context.h"
#include "platform/stack_thread.h"
#include "shell/app.h"

namespace quenlark {

namespace {

constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "Failed to setup app: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

}  // namespace

void run() {
    std::optional<shell::AppContext> context;
    auto built =
        platform::run_on_thread_with_stack(kStartupStackBytes, [&context]() -> Result<void> {
            auto made = build_app_context();
            if (!made) return fail(made);
            context.emplace(std::move(*made));
            return {};
        });
    if (!built) fatal(built.error());
    if (auto ran = shell::run_app(std::move(*context)); !ran) fatal(ran.error());
    // The window has closed: end now, abandoning any task still running on a worker.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace quenlark

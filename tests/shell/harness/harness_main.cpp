// The real shell (window, web view, bridge) with the test pages and test commands.
// usage: quenlark-shell-harness [PAGE]   (default "index.html")

#include <cstdio>
#include <cstdlib>

#include "app/embedded_resources.h"
#include "shell/app.h"
#include "test_commands.h"

namespace quenlark::generated {
shell::AssetTable shell_test_pages();
}

int main(int argc, char** argv) {
    using namespace quenlark;
    auto key = shell::CallKey::generate();
    if (!key) return EXIT_FAILURE;
    shell::AppContext context{generated::shell_test_pages(), testing::test_commands(),
                              generated::window_icon(), std::move(*key)};
    if (argc > 1) context.start_page = argv[1];
    if (auto ran = shell::run_app(std::move(context)); !ran) {
        std::fprintf(stderr, "Failed to setup app: %s\n", ran.error().c_str());
        return EXIT_FAILURE;
    }
    std::fflush(nullptr);
    std::quick_exit(EXIT_SUCCESS);
}

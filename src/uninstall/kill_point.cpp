/*
 * Compares the step with an environment variable and leaves through _Exit, so no destructor or
 * exit handler runs.
 */
#include "uninstall/kill_point.h"

#include <cstdlib>

namespace quenlark::uninstall {

#if QUENLARK_TEST_HOOKS
void kill_point(std::string_view step) {
    const char* wanted = std::getenv("QUENLARK_TEST_KILL_AT");
    if (wanted != nullptr && step == wanted) std::_Exit(9);
}
#else
void kill_point(std::string_view) {}
#endif

}  // namespace quenlark::uninstall

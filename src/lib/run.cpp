#include "lib/run.h"

#include <cstdio>
#include <cstdlib>

namespace quenlark {

void run() {
    std::fputs("Failed to setup app: the window shell is not built yet\n", stderr);
    std::exit(EXIT_FAILURE);
}

}  // namespace quenlark

#include "install/signature/sodium_init.h"

#include <sodium.h>

namespace quenlark::install {

void ensure_sodium() {
    // Fails only when no random source exists, which verification never needs.
    static const int ready = sodium_init();
    (void)ready;
}

}  // namespace quenlark::install

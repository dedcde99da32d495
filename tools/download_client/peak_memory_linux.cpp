/*
 * Asks getrusage for the peak resident set, which Linux reports in KiB.
 */
#include <sys/resource.h>

#include "peak_memory.h"

long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

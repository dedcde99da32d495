/*
 * Converts the peak working set from bytes to KiB; -1 means the query failed.
 */
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include "peak_memory.h"

long peak_resident_kib() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

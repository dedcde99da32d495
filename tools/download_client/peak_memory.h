#pragma once
// The process's peak resident memory so far, in KiB (one file per OS beside this one).

long peak_resident_kib();

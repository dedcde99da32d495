#pragma once
// The byte ranges (local header through compressed data) of the entries read so far. Two
// entries that share bytes are how a small archive claims far more data than it holds, so
// an entry overlapping another is refused; no archive tool writes one.

#include <cstdint>
#include <map>

#include "platform/result.h"

namespace quenlark::zip {

class EntryRanges {
public:
    // Records [begin, end) for the entry at `index`; fails when another entry's range
    // shares a byte with it. Recording the same entry again is allowed.
    Result<void> add(std::uint64_t index, std::uint64_t begin, std::uint64_t end);

private:
    struct Range {
        std::uint64_t end;
        std::uint64_t index;
    };
    std::map<std::uint64_t, Range> m_ranges;  // by first byte
};

}  // namespace quenlark::zip

#include "install/zip/entry_ranges.h"

namespace quenlark::zip {

Result<void> EntryRanges::add(std::uint64_t index, std::uint64_t begin, std::uint64_t end) {
    // Ranges held are disjoint, so only the nearest one on either side can meet this one.
    auto after = m_ranges.lower_bound(begin);
    if (after != m_ranges.end() && after->first < end && after->second.index != index) {
        return fail("the entry overlaps another entry's data");
    }
    if (after != m_ranges.begin()) {
        auto before = std::prev(after);
        if (before->second.end > begin && before->second.index != index) {
            return fail("the entry overlaps another entry's data");
        }
    }
    m_ranges.insert_or_assign(begin, Range{end, index});
    return {};
}

}  // namespace quenlark::zip

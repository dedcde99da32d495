#include "install/extraction/extraction_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <system_error>

#include "install/extraction/entry_writer.h"
#include "platform/worker_threads.h"

namespace quenlark::install {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kNoFailure = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kLongestPath = 32767;  // Windows' long paths; Linux takes 4095

// Largest first: a large entry begun last would leave the other threads idle at the end.
std::vector<std::size_t> writing_order(const std::vector<PlannedEntry>& entries, unsigned threads) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    if (threads > 1) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return entries[a].entry.uncompressed_size > entries[b].entry.uncompressed_size;
        });
    }
    return order;
}

fs::path normal_directory(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

class BatchWriter {
public:
    BatchWriter(const zip::ZipArchive& archive, const std::vector<PlannedEntry>& entries,
                unsigned threads)
        : m_archive(archive),
          m_entries(entries),
          m_order(writing_order(entries, threads)),
          m_begun(entries.size(), 0),
          m_states(threads) {}

    void work(unsigned thread) {
        WriterState& state = m_states[thread];
        state = make_writer_state();
        for (;;) {
            std::size_t next = m_next.fetch_add(1);
            if (next >= m_order.size()) return;
            std::size_t at = m_order[next];
            const PlannedEntry& planned = m_entries[at];
            // After a failure only the entries before it still matter.
            if (planned.index > m_lowest_failure.load()) continue;
            m_begun[at] = 1;
            auto written = write_entry(m_archive, planned, state, m_lowest_failure);
            if (!written) note_failure(planned.index, written);
        }
    }

    Result<void> outcome() {
        if (!m_failure) return {};
        undo_entries_after_failure();
        return *m_failure;
    }

private:
    void note_failure(std::uint64_t index, const Result<void>& failed) {
        std::lock_guard lock(m_failure_lock);
        if (index >= m_lowest_failure.load()) return;
        m_failure = fail(failed);
        m_lowest_failure.store(index);
    }

    // Files and directories of entries after the failing one, so that the step leaves what
    // writing in order would have left. Directories the earlier entries need stay, and so
    // does any directory that is not empty.
    void undo_entries_after_failure() {
        std::uint64_t failed = m_lowest_failure.load();
        bool begun_after = false;
        for (std::size_t at = 0; at < m_entries.size(); ++at)
            begun_after = begun_after || (m_begun[at] && m_entries[at].index > failed);
        if (!begun_after) return;
        std::set<fs::path> needed;
        for (const auto& planned : m_entries) {
            // A path longer than any system takes made no directory.
            if (planned.index > failed || planned.path_text.size() > kLongestPath) continue;
            // Walked as written, so that "a/../b.txt" keeps the "a" its writing made.
            fs::path at = planned.directory ? planned.path() : planned.path().parent_path();
            for (; at.has_relative_path(); at = at.parent_path()) {
                needed.insert(normal_directory(at));
            }
        }
        std::error_code ignored;
        for (std::size_t at = 0; at < m_entries.size(); ++at) {
            const PlannedEntry& planned = m_entries[at];
            if (m_begun[at] && planned.index > failed && !planned.directory)
                fs::remove(planned.path(), ignored);
        }
        std::set<fs::path, std::greater<>> made;  // deepest first
        for (const auto& state : m_states) {
            for (const auto& record : state.made) {
                fs::path at = record.deepest;
                for (unsigned level = 0; level < record.levels; ++level, at = at.parent_path()) {
                    fs::path normal = normal_directory(at);
                    if (!needed.count(normal)) made.insert(normal);
                }
            }
        }
        // Removing a directory fails unless it is empty.
        for (const auto& directory : made) fs::remove(directory, ignored);
    }

    const zip::ZipArchive& m_archive;
    const std::vector<PlannedEntry>& m_entries;
    std::vector<std::size_t> m_order;
    std::vector<char> m_begun;  // one slot per entry, written by the thread that takes it
    std::vector<WriterState> m_states;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::uint64_t> m_lowest_failure{kNoFailure};
    std::mutex m_failure_lock;
    std::optional<Error> m_failure;
};

}  // namespace

Result<void> write_batch(const zip::ZipArchive& archive, const std::vector<PlannedEntry>& entries,
                         unsigned threads) {
    threads =
        static_cast<unsigned>(std::clamp<std::size_t>(entries.size(), 1, std::max(threads, 1u)));
    BatchWriter writer(archive, entries, threads);
    platform::run_on_threads(threads, [&](unsigned thread) { writer.work(thread); });
    return writer.outcome();
}

}  // namespace quenlark::install

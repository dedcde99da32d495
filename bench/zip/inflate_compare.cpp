// quenlark-bench-inflate ARCHIVE [ROUNDS]: decodes every Deflate entry of ARCHIVE with the
// zlib and the ISA-L decoders through the reader's decoder interface, in the reader's buffer
// sizes, and prints the CPU seconds each spent in its decode calls (median of ROUNDS) and
// whether both gave every entry the same bytes (size and CRC-32, checked against the
// archive's). Output lines: "zlib SECONDS", "isal SECONDS", "same yes|no".

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "install/zip/compression_method.h"
#include "install/zip/decoder.h"
#include "install/zip/zip_archive.h"

using namespace quenlark;

namespace {

// Times two Deflate decoders on the same input and checks that they agree. load_deflate_entries
// first brings all compressed data into memory, so that no file access falls between the timed
// calls. Each round then sends every entry through run and decode_entry, once with zlib and once
// with ISA-L, and main takes the median of the rounds. The decoders share this piece size for
// input and output, and differ only in the factory that makes them.
constexpr std::size_t kPiece = 256 * 1024;

// What is kept of an entry's output: size and checksum stand in for the bytes, which the next
// decode call overwrites.
struct Decoded {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const Decoded&) const = default;
};

// CPU time of the calling thread alone, so waiting and the work of other processes do not count
// towards a decoder's seconds.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Feeds `data` in reader-sized pieces; adds the time spent inside decode() to `seconds`.
Result<Decoded> decode_entry(zip::Decoder& decoder, std::span<const std::byte> data,
                             std::vector<std::byte>& out, double& seconds) {
    Decoded result;
    std::size_t at = 0;
    // Three calls in a row that neither take nor give a byte end the loop as a stall; any progress
    // sets the count back to 0.
    for (int idle = 0; idle < 3;) {
        auto input = data.subspan(at, std::min(kPiece, data.size() - at));
        double start = thread_seconds();
        // The second argument says that this piece reaches the end of the data. If each call takes
        // its whole input, 600000 bytes go in as 262144, 262144 and 75712, and only the third is
        // flagged. Once all is taken, empty input with the flag still set lets the decoder hand
        // out the output it has left.
        auto step = decoder.decode(input, at + input.size() == data.size(), out);
        seconds += thread_seconds() - start;
        if (!step) return fail(step);
        // A decoder may take only part of its input, so the next piece starts at the first byte
        // not yet taken.
        at += step->consumed;
        result.size += step->produced;
        result.crc = static_cast<std::uint32_t>(
            crc32_z(result.crc, reinterpret_cast<const Bytef*>(out.data()), step->produced));
        if (step->finished) return result;
        idle = step->consumed == 0 && step->produced == 0 ? idle + 1 : 0;
    }
    return fail("the decoder stalled");
}

struct DeflateEntry {
    zip::ZipEntry entry;
    std::vector<std::byte> data;
};

Result<std::vector<DeflateEntry>> load_deflate_entries(const char* path) {
    auto file = platform::InputFile::open(path);
    if (!file) return fail(file);
    auto archive = zip::ZipArchive::open(std::move(*file));
    if (!archive) return fail(archive);
    // The first file was moved into the archive, so the raw compressed bytes are read through a
    // second handle.
    auto reopened = platform::InputFile::open(path);
    if (!reopened) return fail(reopened);
    std::vector<DeflateEntry> entries;
    for (std::uint64_t i = 0; i < archive->entry_count(); ++i) {
        auto entry = archive->entry(i);
        if (!entry) return fail(entry);
        if (entry->method != zip::method::kDeflate) continue;
        DeflateEntry loaded{*entry, std::vector<std::byte>(entry->compressed_size)};
        auto got = reopened->read_at(entry->data_offset, loaded.data);
        if (!got) return fail(got);
        entries.push_back(std::move(loaded));
    }
    return entries;
}

using Factory = std::function<std::unique_ptr<zip::Decoder>()>;

// One pass over every entry; the CPU seconds spent decoding, and each entry's result.
Result<double> run(const std::vector<DeflateEntry>& entries, const Factory& make,
                   std::vector<Decoded>& results) {
    // One output buffer serves all entries and is allocated outside the timed calls.
    std::vector<std::byte> out(kPiece);
    double seconds = 0;
    results.clear();
    for (const auto& item : entries) {
        // A fresh decoder for each entry, so no state passes from one stream to the next; making
        // it is not timed.
        auto decoder = make();
        auto decoded = decode_entry(*decoder, item.data, out, seconds);
        if (!decoded) return fail(item.entry.name + ": " + decoded.error());
        results.push_back(*decoded);
    }
    return seconds;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; of an even
// count it gives the upper middle, for example the third smallest of 4.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quenlark-bench-inflate ARCHIVE [ROUNDS]\n");
        return 2;
    }
    // At least one round always runs, even for 0 or text that is no number, so median never gets
    // an empty list.
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    auto entries = load_deflate_entries(argv[1]);
    if (!entries) {
        std::fprintf(stderr, "%s\n", entries.error().c_str());
        return 1;
    }
    Factory zlib = [] {
        auto decoder = zip::make_zlib_deflate_decoder();
        return std::move(*decoder);
    };
    Factory isal = [] { return zip::make_isal_deflate_decoder(); };
    std::vector<double> zlib_seconds, isal_seconds;
    std::vector<Decoded> zlib_results, isal_results;
    for (int round = 0; round < rounds; ++round) {
        auto z = run(*entries, zlib, zlib_results);
        auto i = run(*entries, isal, isal_results);
        if (!z || !i) {
            std::fprintf(stderr, "%s\n", (!z ? z.error() : i.error()).c_str());
            return 1;
        }
        zlib_seconds.push_back(*z);
        isal_seconds.push_back(*i);
    }
    // run clears its results on each pass, so these are the last round's. Agreement between the
    // decoders is not enough: the loop also holds each entry to the size and CRC-32 that the
    // archive states.
    bool same = zlib_results == isal_results;
    for (std::size_t k = 0; same && k < entries->size(); ++k) {
        const auto& entry = (*entries)[k].entry;
        same = zlib_results[k] == Decoded{entry.uncompressed_size, entry.crc32};
    }
    std::printf("zlib %.3f\nisal %.3f\nsame %s\n", median(zlib_seconds), median(isal_seconds),
                same ? "yes" : "no");
    return same ? 0 : 1;
}

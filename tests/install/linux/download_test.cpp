// The archive download against the real local HTTPS server: one table of scenarios (every
// source signed by the real minisign tool unless a row says otherwise; broken bodies resumed
// with the pauses recorded instead of slept), plus the pure parts (order of trial,
// cache-busting number, proxy variables).

#include "install/download/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

#include "download_server/connect_proxy.h"
#include "install/download/download_proxy.h"
#include "install/download/download_resume.h"
#include "install/download/download_sources.h"
#include "log/install_log.h"
#include "platform/proxy_rules.h"
#include "support/archive_signing.h"
#include "support/local_download_server.h"
#include "support/scoped_environment.h"
#include "support/tiny_disk.h"

namespace quenlark::install {
namespace {

namespace fs = std::filesystem;
namespace ds = download_server;
using namespace std::chrono;
using testing_support::FileSizeLimit;
using testing_support::read_file;
using testing_support::ScopedEnvironment;
using testing_support::ScratchDir;
using testing_support::sign_archive;
using testing_support::signing_key;
using testing_support::TinyDisk;
using Outcome = DownloadOutcome::Outcome;

// Two names for the local machine: one server on one port plays both sources, and the host named
// in a request tells which source was meant.
constexpr const char* kPrimary = "127.0.0.1";
constexpr const char* kMirror = "localhost";
constexpr const char* kArchivePath = "/quenlark-desktop.zip";
constexpr const char* kSignaturePath = "/quenlark-desktop.zip.minisig";
// The 900 ms are there to show that the query number drops fractions: rounding to the nearest
// second would give 1700000001 and miss kFixedQuery.
const system_clock::time_point fixed_now{seconds(1'700'000'000) + milliseconds(900)};
constexpr const char* kFixedQuery = "_t=1700000000";

// The same bytes that ds::pattern_body(size) returns, which is what the tests compare a finished
// archive with.
ds::Body pattern(std::uint64_t size) { return ds::Body{ds::Body::Kind::Pattern, "", size}; }

// Everything below `directory`, as sorted relative paths.
std::vector<std::string> listing(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        names.push_back(fs::relative(entry.path(), directory).string());
    // Directory iteration has no fixed order, so the names are sorted to compare equal with a
    // row's list.
    std::sort(names.begin(), names.end());
    return names;
}

// Requests as "host path", in arrival order.
std::vector<std::string> asked(const ds::DownloadServer& server) {
    // Ports and queries are left out: the port differs from run to run, and the query is checked
    // separately by the table test.
    std::vector<std::string> hosts;
    for (const auto& request : server.requests())
        hosts.push_back(request.host_name() + " " + request.path);
    return hosts;
}

// Deviations from the plain setting: where the primary host is, where the archive goes.
enum class Twist {
    None,
    UntrustedPrimary,  // the primary is a server whose CA the client does not know
    PlainHttpTarget,   // "{plain_port}" in a redirect names a plain-HTTP server
    MissingDirectory,  // the archive's directory does not exist
    DirectoryInPlace,  // a directory (with a file) sits where the archive goes
    TinyDisk,          // the archive goes on a tmpfs of 16 KiB (skipped where none can be mounted)
    FileSizeLimit,     // writes fail after 16 KiB with "File too large": not a full disk
};

// What a host serves beside its archive.
enum class Signature {
    Good,           // by the publisher's current key, of the archive the row serves
    WithCrlf,       // good, with line ends turned into CR LF on the way to the host
    ByBackupKey,    // by the backup key compiled in beside the current one
    Missing,        // no signature: 404
    OfOtherBytes,   // sound, but of other bytes than those served (a tampered or stale archive)
    ByUnknownKey,   // sound, by a key that is not compiled in
    Truncated,      // the first half of a good signature file
    CommentEdited,  // a good signature whose trusted comment was changed afterwards
    OtherFileName,  // a sound signature of another file of the publisher
    Legacy,         // minisign's older format, not prehashed
    Junk,           // 300 KB of bytes, without a length
    Replaced,       // of other bytes at first, then of the archive served: the file changed
};

// One row of the table. Many rows are written by position, from the name up to the archive size,
// the twist or the time limit, so a member added or moved among those would shift their values.
// The members after them have defaults and are set by name.
struct Case {
    std::string name;
    std::string language;
    std::vector<ds::Route> routes;
    // Every request the main server should see, signatures and redirect targets included, in
    // order.
    std::vector<std::string> asked;
    Outcome outcome;
    std::string message;  // exact, or the start when `cause_follows`
    bool cause_follows;
    // The percentages handed to the progress callback. With a known length, 1000 bytes in chunks
    // of 300, 300 and 400 give 30, 60, 100 and then one more 100 on completion. Without a length
    // only the final 100 comes.
    std::vector<int> events;
    std::vector<std::string> left;   // in the install directory afterwards
    // Also the size of the archive that minisign signs for the row. Where a row leaves it 0
    // although its host serves 1000 bytes, the signature would not fit the body, which does not
    // matter there because the download ends before the check.
    std::uint64_t archive_size = 0;  // the pattern body expected in a complete archive
    Twist twist = Twist::None;
    // Rows that stall for 5000 ms lower this to one second, so that the limit strikes first.
    milliseconds time_limit = seconds(20);
    Signature primary_signature = Signature::Good;
    Signature mirror_signature = Signature::Good;
    bool unchecked = false;        // an installer built without keys: no signature asked for
    std::vector<long> waits = {};  // the pauses before resumes, in seconds
    // "Range If-Range" of every archive request after the first one.
    std::vector<std::string> resumes = {};
};

const std::string P = std::string(kPrimary) + " " + kArchivePath;
const std::string M = std::string(kMirror) + " " + kArchivePath;
const std::string PS = std::string(kPrimary) + " " + kSignaturePath;
const std::string MS = std::string(kMirror) + " " + kSignaturePath;
// The archive alone: a completed download must leave no temporary or signature file beside it.
const std::vector<std::string> archive_left = {"quenlark_download.zip"};
constexpr Outcome kComplete = Outcome::Complete;
constexpr Outcome kSoft = Outcome::SoftFailure;
constexpr Outcome kHard = Outcome::HardFailure;
constexpr auto kChunked = ds::Framing::Chunked;
// The inner quotes belong to the entity tag itself, and If-Range has to repeat them.
constexpr const char* kTagOne = "\"one\"";
constexpr const char* kDate = "Tue, 15 Dec 2026 10:00:00 GMT";

// Sets just the host and body, so the route keeps its defaults for path, status and framing. The
// rows expect it to answer at kArchivePath.
ds::Route serve(const char* host, std::uint64_t size) {
    return {.host = host, .body = pattern(size)};
}

// The primary's signature, of the kind given, is sound: its archive is taken.
Case primary_signature_accepted(std::string name, Signature how) {
    // The signature is asked for before the archive, once, and the mirror has no part in it. The
    // second 100 reports completion, after the first has reported the last byte.
    return {.name = std::move(name),
            .language = "en",
            .routes = {serve(kPrimary, 1000)},
            .asked = {PS, P},
            .outcome = kComplete,
            .events = {100, 100},
            .left = archive_left,
            .archive_size = 1000,
            .primary_signature = how};
}

// The primary's signature refused for `why`: the mirror's sound one is used instead, and the
// primary's archive is never asked for.
Case primary_signature_refused(std::string name, Signature why) {
    // Since signatures are read first, a bad one costs no archive download: the list has PS but no
    // P. The progress is that of the mirror's archive alone.
    return {.name = std::move(name),
            .language = "en",
            .routes = {serve(kPrimary, 1000), serve(kMirror, 1000)},
            .asked = {PS, MS, M},
            .outcome = kComplete,
            .events = {100, 100},
            .left = archive_left,
            .archive_size = 1000,
            .primary_signature = why};
}

// The primary's 1000 bytes in pieces of 300, breaking after the first piece of each of its
// first `times` answers (none: of every answer).
ds::Route breaking(std::optional<std::size_t> times, std::vector<std::string> etags, bool ranges) {
    // Chunks of 300 cut the body at 300, 600, 900 and 1000. A resume after one break starts at
    // byte 300, so progress runs 30, then 60, 90, 100. With `ranges` false the source answers a
    // resume with the whole body. Several tags make later answers carry a different one, as if the
    // archive had changed.
    return {.host = kPrimary,
            .body = pattern(1000),
            .chunks = {300},
            .break_after = 300,
            .break_times = times,
            .etags = std::move(etags),
            .ranges = ranges};
}

// For routes whose validator should be the date: with no tag given, If-Range must carry this
// value.
ds::Route by_date(ds::Route route) {
    route.last_modified = kDate;
    return route;
}

// Stalls for longer than the row's time limit where the route would break.
ds::Route stalling(ds::Route route) {
    // Moves the offset from the break to the stall and clears the break, so that the connection
    // stays open and silent instead of closing. The rest of the route is kept, and the row expects
    // a single stalled answer before the resume succeeds.
    route.stall_after = std::exchange(route.break_after, std::nullopt);
    route.stall_ms = 5000;
    return route;
}

// The primary's body breaks `breaks` times and is asked for again each time: the archive
// arrives whole, and the mirror is never asked.
Case resumed(std::string name, ds::Route primary, std::size_t breaks, std::vector<int> events,
             std::vector<long> waits, std::vector<std::string> resumes,
             milliseconds time_limit = seconds(20)) {
    // One signature request, then the first archive request and one more per break: three breaks
    // make PS, P, P, P, P. The signature is not read again, because the resumed bytes belong to
    // the same version of the archive.
    std::vector<std::string> archive_asked = {PS};
    archive_asked.insert(archive_asked.end(), breaks + 1, P);
    return {.name = std::move(name),
            .language = "en",
            .routes = {std::move(primary), serve(kMirror, 1000)},
            .asked = std::move(archive_asked),
            .outcome = kComplete,
            .events = std::move(events),
            .left = archive_left,
            .archive_size = 1000,
            .time_limit = time_limit,
            .waits = std::move(waits),
            .resumes = std::move(resumes)};
}

// A resume answered with the whole body: the signature is read again before the check.
Case restarted(Case c) {
    // The signature read at the start may belong to the version that was given up, so a second
    // request for it follows the archive requests.
    c.asked.push_back(PS);
    return c;
}

// The first answer breaks after 300 bytes as usual. The status given here is what the request for
// the remaining bytes gets.
ds::Route with_range_status(int status) {
    ds::Route route = breaking(1, {kTagOne}, true);
    route.range_status = status;
    return route;
}

// Makes the server send a 206 even though the tag in If-Range no longer matches, so the client
// itself has to notice the new version.
ds::Route ignoring_if_range(ds::Route route) {
    route.ignores_if_range = true;
    return route;
}

// The primary's body breaks once and its resume brings no rest of the body: the download ends
// with the break as the cause, nothing is kept, and the mirror is not asked.
Case unfinished(std::string name, ds::Route primary, bool unchecked = false) {
    // The first request and one resume. Without keys no signature is asked for, so PS is put in
    // front only for checked rows. The unchecked row matters because no signature check could
    // catch a short archive there: the length alone has to.
    std::vector<std::string> archive_asked = {P, P};
    if (!unchecked) archive_asked.insert(archive_asked.begin(), PS);
    return {.name = std::move(name),
            .language = "en",
            .routes = {std::move(primary), serve(kMirror, 1000)},
            .asked = std::move(archive_asked),
            .outcome = kSoft,
            .message = "Download stream error: ",
            .cause_follows = true,
            .events = {30},
            .archive_size = 1000,
            .unchecked = unchecked,
            .waits = {1},
            .resumes = {"bytes=300- \"one\""}};
}

// Builds the table. In it, WriteFailure sends 65536 bytes in chunks of 4096 to a file limited to
// 16384, so four chunks fit, progress is cut down to 6, 12, 18 and 25, and the fifth write fails.
// ResumesSpent gets 100 bytes per answer: the first request and five resumes reach 600 bytes, with
// pauses doubling from 1 to 16 seconds, and then the download gives up.
std::vector<Case> cases() {
    // The archive address redirects to /loop, which redirects to itself. Ten redirects are
    // followed, giving ten /loop requests. The redirect in the tenth answer is one too many, and
    // the download moves on to the mirror.
    std::vector<std::string> redirect_loop = {PS, P};
    for (int i = 0; i < 10; ++i) redirect_loop.push_back("127.0.0.1 /loop");
    redirect_loop.insert(redirect_loop.end(), {MS, M});
    using enum Signature;
    // A failure before the body starts, such as a 404, a refused redirect or a stall before the
    // head, moves on to the next source. A body that breaks beyond repair, or an archive that
    // cannot be written, ends the download without asking the mirror. A finished archive with the
    // wrong signature moves on again, and its message outlives a later 503 from the mirror.
    return {
        {"ContentLengthInThreeChunks",
         "en",
         {{.host = kPrimary,
           .body = pattern(1000),
           .chunks = {300, 300, 400},
           .chunk_delay_ms = 20}},
         {PS, P},
         kComplete,
         "",
         false,
         {30, 60, 100, 100},
         archive_left,
         1000},
        {"ChunkedWithoutContentLength",
         "en",
         {{.host = kPrimary,
           .body = pattern(1000),
           .framing = kChunked,
           .chunks = {300, 300, 400},
           .chunk_delay_ms = 20}},
         {PS, P},
         kComplete,
         "",
         false,
         {100},
         archive_left,
         1000},
        {"EndsAtCloseWithoutContentLength",
         "en",
         {{.host = kPrimary,
           .body = pattern(1000),
           .framing = ds::Framing::Close,
           .chunks = {300}}},
         {PS, P},
         kComplete,
         "",
         false,
         {100},
         archive_left,
         1000},
        {"EmptyBody",
         "en",
         {serve(kPrimary, 0)},
         {PS, P},
         kComplete,
         "",
         false,
         {100},
         archive_left,
         0},
        {"ChineseAsksTheMirrorFirst",
         "zh",
         {serve(kPrimary, 1000), serve(kMirror, 1000)},
         {MS, M},
         kComplete,
         "",
         false,
         {100, 100},
         archive_left,
         1000},
        {"Primary404ThenMirror",
         "en",
         {{.host = kPrimary, .status = 404, .body = pattern(5000)}, serve(kMirror, 1000)},
         {PS, P, MS, M},
         kComplete,
         "",
         false,
         {100, 100},
         archive_left,
         1000},
        {"BothFail",
         "zh",
         {{.host = kPrimary, .status = 404}, {.host = kMirror, .status = 500}},
         {MS, M, PS, P},
         kSoft,
         "Download failed from all sources",
         false,
         {},
         {}},
        {"RedirectToTheOtherHost",
         "en",
         {{.host = kPrimary, .status = 302, .redirect = "https://localhost:{port}/moved.zip"},
          {.host = kMirror, .path = "/moved.zip", .body = pattern(1000), .framing = kChunked}},
         {PS, P, "localhost /moved.zip"},
         kComplete,
         "",
         false,
         {100},
         archive_left,
         1000},
        {"TooManyRedirects",
         "en",
         {{.host = kPrimary, .status = 302, .redirect = "https://127.0.0.1:{port}/loop"},
          {.host = kPrimary,
           .path = "/loop",
           .status = 302,
           .redirect = "https://127.0.0.1:{port}/loop"},
          serve(kMirror, 1000)},
         redirect_loop,
         kComplete,
         "",
         false,
         {100, 100},
         archive_left,
         1000},
        {"RedirectToPlainHttpRefused",
         "en",
         {{.host = kPrimary,
           .status = 302,
           .redirect = "http://127.0.0.1:{plain_port}/quenlark-desktop.zip"},
          serve(kMirror, 1000)},
         {PS, P, MS, M},
         kComplete,
         "",
         false,
         {100, 100},
         archive_left,
         1000,
         Twist::PlainHttpTarget},
        {"BreakRightAfterTheHead",
         "en",
         {{.host = kPrimary, .body = pattern(1000), .break_after = 0}, serve(kMirror, 1000)},
         {PS, P},
         kSoft,
         "Download stream error: ",
         true,
         {},
         {}},
        {"BreakInsideTheBody",
         "en",
         {{.host = kPrimary, .body = pattern(1000), .chunks = {300}, .break_after = 300},
          serve(kMirror, 1000)},
         {PS, P},
         kSoft,
         "Download stream error: ",
         true,
         {30},
         {}},
        {"UntrustedCertificateMovesOn",
         "en",
         {serve(kMirror, 1000)},
         {MS, M},
         kComplete,
         "",
         false,
         {100, 100},
         archive_left,
         1000,
         Twist::UntrustedPrimary},
        {"TimeLimitBeforeTheHeadMovesOn",
         "en",
         {{.host = kPrimary, .body = pattern(1000), .stall_before_head_ms = 5000},
          serve(kMirror, 1000)},
         {PS, P, MS, M},
         kComplete,
         "",
         false,
         {100, 100},
         archive_left,
         1000,
         Twist::None,
         seconds(1)},
        {"TimeLimitInsideTheBody",
         "en",
         {{.host = kPrimary, .body = pattern(1000), .chunks = {300}, .stall_after = 300},
          serve(kMirror, 1000)},
         {PS, P},
         kSoft,
         "Download stream error: Timeout was reached",
         true,
         {30},
         {},
         0,
         Twist::None,
         seconds(1)},
        {"ArchiveDirectoryMissing",
         "en",
         {serve(kPrimary, 1000), serve(kMirror, 1000)},
         {PS, P},
         kHard,
         "Failed to create temp file: No such file or directory",
         false,
         {},
         {},
         0,
         Twist::MissingDirectory},
        {"DirectoryInTheArchivesPlace",
         "en",
         {serve(kPrimary, 1000), serve(kMirror, 1000)},
         {PS, P},
         kHard,
         "Failed to create temp file: Is a directory",
         false,
         {},
         {"quenlark_download.zip", "quenlark_download.zip/keep"},
         0,
         Twist::DirectoryInPlace},
        {"WriteFailure",
         "en",
         {{.host = kPrimary, .body = pattern(64 * 1024), .chunks = {4096}}, serve(kMirror, 1000)},
         {PS, P},
         kSoft,
         "Write error: disk may be full",
         false,
         {6, 12, 18, 25},
         {},
         0,
         Twist::FileSizeLimit},
        {.name = "ArchiveLargerThanTheFreeSpace",
         .language = "en",
         .routes = {serve(kPrimary, 64 * 1024), serve(kMirror, 1000)},
         .asked = {PS, P},
         .outcome = kSoft,
         .message = "Not enough disk space: 0.0 MB free, need at least 1 MB",
         .archive_size = 64 * 1024,
         .twist = Twist::TinyDisk},
        {.name = "DiskFillsWhileWriting",
         .language = "en",
         .routes =
             {{.host = kPrimary, .body = pattern(64 * 1024), .framing = kChunked, .chunks = {4096}},
              serve(kMirror, 1000)},
         .asked = {PS, P},
         .outcome = kSoft,
         .message = "Not enough disk space: No space left on device",
         .archive_size = 64 * 1024,
         .twist = Twist::TinyDisk},
        // Broken bodies: what the source answers to "the rest, please".
        resumed("ResumesAfterABreak", breaking(1, {kTagOne}, true), 1, {30, 60, 90, 100, 100}, {1},
                {"bytes=300- \"one\""}),
        resumed("ResumesAfterSeveralBreaksByDate", by_date(breaking(3, {}, true)), 3,
                {30, 60, 90, 100, 100}, {1, 2, 4},
                {std::string("bytes=300- ") + kDate, std::string("bytes=600- ") + kDate,
                 std::string("bytes=900- ") + kDate}),
        resumed("TimeLimitInsideTheBodyResumes", stalling(breaking(1, {kTagOne}, true)), 1,
                {30, 60, 90, 100, 100}, {1}, {"bytes=300- \"one\""}, seconds(1)),
        restarted(resumed("SourceIgnoringRangesStartsOver", breaking(1, {kTagOne}, false), 1,
                          {30, 30, 60, 90, 100, 100}, {1}, {"bytes=300- \"one\""})),
        restarted(resumed("ChangedValidatorStartsOver", breaking(1, {kTagOne, "\"two\""}, true), 1,
                          {30, 30, 60, 90, 100, 100}, {1}, {"bytes=300- \"one\""})),
        {.name = "ResumesSpent",
         .language = "en",
         .routes = {{.host = kPrimary,
                     .body = pattern(1000),
                     .chunks = {100},
                     .break_after = 100,
                     .etags = {kTagOne},
                     .ranges = true},
                    serve(kMirror, 1000)},
         .asked = {PS, P, P, P, P, P, P},
         .outcome = kSoft,
         .message = "Download stream error: ",
         .cause_follows = true,
         .events = {10, 20, 30, 40, 50, 60},
         .archive_size = 1000,
         .waits = {1, 2, 4, 8, 16},
         .resumes = {"bytes=100- \"one\"", "bytes=200- \"one\"", "bytes=300- \"one\"",
                     "bytes=400- \"one\"", "bytes=500- \"one\""}},
        {.name = "WeakTagAloneIsNoValidator",
         .language = "en",
         .routes = {breaking(std::nullopt, {"W/\"one\""}, true)},
         .asked = {PS, P},
         .outcome = kSoft,
         .message = "Download stream error: ",
         .cause_follows = true,
         .events = {30},
         .archive_size = 1000},
        {.name = "WeakTagBesideADateIsNoValidator",
         .language = "en",
         .routes = {by_date(breaking(std::nullopt, {"W/\"one\""}, true))},
         .asked = {PS, P},
         .outcome = kSoft,
         .message = "Download stream error: ",
         .cause_follows = true,
         .events = {30},
         .archive_size = 1000},
        // A resume answered without the rest of the body leaves the body short: never whole.
        unfinished("ResumeAnsweredNotModified", with_range_status(304)),
        unfinished("ResumeRedirectedNowhere", with_range_status(302)),
        unfinished("ResumeAnsweredNotModifiedUnchecked", with_range_status(304), true),
        unfinished("ResumeRefusedAsUnsatisfiable", with_range_status(416)),
        // A cache that answers every range: a 206 of another version is not spliced on.
        unfinished("RangeOfAnotherVersionRefused",
                   ignoring_if_range(breaking(1, {kTagOne, "\"two\""}, true))),
        // Every byte came and only the chunked body's last, empty chunk was lost: the resume
        // is told the range starts at the end.
        {.name = "LastChunkLostThenUnsatisfiableRange",
         .language = "en",
         .routes = {{.host = kPrimary,
                     .body = pattern(1000),
                     .framing = kChunked,
                     .chunks = {300},
                     .break_after = 1000,
                     .break_times = 1,
                     .etags = {kTagOne},
                     .ranges = true},
                    serve(kMirror, 1000)},
         .asked = {PS, P, P},
         .outcome = kComplete,
         .events = {100},
         .left = archive_left,
         .archive_size = 1000,
         .waits = {1},
         .resumes = {"bytes=1000- \"one\""}},
        // The archive changed on the host while it broke: its new signature is read for it.
        {.name = "RestartReadsTheSignatureAgain",
         .language = "en",
         .routes = {breaking(1, {kTagOne, "\"two\""}, true), serve(kMirror, 1000)},
         .asked = {PS, P, P, PS},
         .outcome = kComplete,
         .events = {30, 30, 60, 90, 100, 100},
         .left = archive_left,
         .archive_size = 1000,
         .primary_signature = Signature::Replaced,
         .waits = {1},
         .resumes = {"bytes=300- \"one\""}},
        // Signatures: each row names what the hosts serve beside the archive.
        primary_signature_accepted("SignedByTheBackupKey", ByBackupKey),
        primary_signature_accepted("SignatureWithCrLfLineEnds", WithCrlf),
        primary_signature_refused("SignatureMissingOnThePrimary", Missing),
        {.name = "TamperedOnThePrimary",
         .language = "en",
         .routes = {serve(kPrimary, 1000), serve(kMirror, 1000)},
         .asked = {PS, P, MS, M},
         .outcome = kComplete,
         .events = {100, 100, 100},
         .left = archive_left,
         .archive_size = 1000,
         .primary_signature = OfOtherBytes},
        {.name = "TamperedOnBoth",
         .language = "zh",
         .routes = {serve(kPrimary, 1000), serve(kMirror, 1000)},
         .asked = {MS, M, PS, P},
         .outcome = kSoft,
         .message = "Archive signature check failed",
         .events = {100, 100},
         .archive_size = 1000,
         .primary_signature = OfOtherBytes,
         .mirror_signature = OfOtherBytes},
        {.name = "TamperedOnThePrimaryAndTheMirrorDown",
         .language = "en",
         .routes = {serve(kPrimary, 1000), {.host = kMirror, .status = 503}},
         .asked = {PS, P, MS, M},
         .outcome = kSoft,
         .message = "Archive signature check failed",
         .events = {100},
         .archive_size = 1000,
         .primary_signature = OfOtherBytes},
        primary_signature_refused("SignedByAnUnknownKey", ByUnknownKey),
        primary_signature_refused("TrustedCommentEdited", CommentEdited),
        primary_signature_refused("SignatureOfAnotherFile", OtherFileName),
        primary_signature_refused("LegacySignatureRefused", Legacy),
        primary_signature_refused("TruncatedSignature", Truncated),
        {.name = "NoSoundSignatureAnywhere",
         .language = "en",
         .routes = {serve(kPrimary, 1000), serve(kMirror, 1000)},
         .asked = {PS, MS},
         .outcome = kSoft,
         .message = "Download failed from all sources",
         .archive_size = 1000,
         .primary_signature = Junk,
         .mirror_signature = ByUnknownKey},
        {.name = "UncheckedWhenBuiltWithoutKeys",
         .language = "en",
         .routes = {serve(kPrimary, 1000)},
         .asked = {P},
         .outcome = kComplete,
         .events = {100, 100},
         .left = archive_left,
         .archive_size = 1000,
         .primary_signature = Missing,
         .mirror_signature = Missing,
         .unchecked = true},
    };
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the same "\n" again and never end. `from` must not be empty, since an empty string is found
    // everywhere.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Declared ahead because signature_routes, which comes first, builds its routes with it.
std::optional<ds::Route> signature_route(const char* host, Signature kind, std::uint64_t size,
                                         const fs::path& directory);

// The routes that serve `host`'s signature as the row says, made by minisign over the bytes
// the row serves; none for a missing signature.
std::vector<ds::Route> signature_routes(const char* host, Signature kind, std::uint64_t size,
                                        const fs::path& directory) {
    using enum Signature;
    // Every kind but Replaced needs one route at most. Missing gives an empty list, so no route is
    // added for the signature's address.
    if (kind != Replaced) {
        auto route = signature_route(host, kind, size, directory);
        return route ? std::vector{*route} : std::vector<ds::Route>{};
    }
    // Two routes for one address: the first answers once, with a signature of other bytes, and the
    // next request falls to the second. Each has its own folder because a route names its
    // signature file by path, and a shared folder would let the second signing overwrite the
    // first. Neither kind asked for here is Missing, so both results hold a route.
    auto before = *signature_route(host, OfOtherBytes, size, directory / "before");
    before.answers = 1;
    return {before, *signature_route(host, Good, size, directory / "after")};
}

std::optional<ds::Route> signature_route(const char* host, Signature kind, std::uint64_t size,
                                         const fs::path& directory) {
    using enum Signature;
    fs::create_directories(directory);
    // The host is part of the file names, so the two sources' signatures can lie in one folder.
    const fs::path archive = directory / (std::string(host) + ".zip");
    const fs::path signature = directory / (std::string(host) + ".zip.minisig");
    // For OfOtherBytes the signature is valid for this short text, so it passes every check that
    // can be made before the archive has arrived and fails only against the served bytes.
    std::ofstream(archive, std::ios::binary)
        << (kind == OfOtherBytes ? std::string("not the archive served") : ds::pattern_body(size));
    // The body is named by path, not copied here, so the edits made to the file further down are
    // what the host serves.
    ds::Route route{.host = host,
                    .path = kSignaturePath,
                    .body = ds::Body{ds::Body::Kind::File, signature.string(), 0}};
    switch (kind) {
        case Missing:
            return std::nullopt;
        // Chunked framing announces no size, so the client cannot refuse this body from its head
        // and has to limit what it reads.
        case Junk:
            return ds::Route{.host = host,
                             .path = kSignaturePath,
                             .body = pattern(300'000),
                             .framing = kChunked};
        // The test passes this key's public line beside the current one, so this signature must be
        // accepted.
        case ByBackupKey:
            sign_archive(signing_key("backup"), archive, signature);
            break;
        // The signature itself is valid, but the test leaves this key out of publisher_keys.
        case ByUnknownKey:
            sign_archive(signing_key("stranger"), archive, signature);
            break;
        case Legacy:
            sign_archive(signing_key(), archive, signature, {"-l"});
            break;
        // The signed bytes are those of the archive served, so the other file name is the only
        // ground for refusing this one.
        case OtherFileName:
            sign_archive(signing_key(), archive, signature, {}, "quenlark-tools.zip");
            break;
        // These kinds start from an ordinary signature by the current key. What sets them apart is
        // the signed bytes above or the text edits below. Replaced is listed to complete the
        // switch: signature_routes has already split it into OfOtherBytes and Good.
        case Good:
        case WithCrlf:
        case OfOtherBytes:
        case Replaced:
        case Truncated:
        case CommentEdited:
            sign_archive(signing_key(), archive, signature);
            break;
    }
    // Edits come after signing, since they stand for damage done to a finished signature file.
    std::string text = read_file(signature);
    if (kind == Truncated) text.resize(text.size() / 2);
    if (kind == WithCrlf) text = replace_all(text, "\n", "\r\n");
    // The text searched for also occurs inside "untrusted comment: ", so both comment lines
    // change. Only the trusted comment is covered by a signature in minisign's format, so that is
    // the change that must be noticed.
    if (kind == CommentEdited)
        text = replace_all(text, "trusted comment: ", "trusted comment: edited ");
    // Binary mode writes the line ends exactly as edited. Kinds without an edit get their own text
    // back unchanged.
    std::ofstream(signature, std::ios::binary) << text;
    return route;
}

// googletest finds this by argument lookup and prints the row's name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Holds no state: each row makes its own folders, servers and log, so rows can run alone or in any
// order.
class DownloadScenarios : public ::testing::TestWithParam<Case> {};

// Runs one row: adds the signature routes, starts the servers, sets up the request and the disk,
// downloads, and then compares the outcome, the progress, the files left, the requests seen and
// the log. The setup order matters, because ports are known only once a server runs and the small
// disk must cover the folder before the download writes there.
TEST_P(DownloadScenarios, AsksTheSourcesAndEndsAsExpected) {
    const Case& c = GetParam();
    // Signatures and the log go to a second folder, so that the listing of the install folder
    // shows just what the download left in it.
    ScratchDir install_dir("download-" + c.name);
    ScratchDir signatures("signatures-" + c.name);
    ds::Scenario scenario{c.routes};
    if (!c.unchecked) {
        // Both hosts get their signature even when a row expects only one to be asked. A needless
        // request then shows up as a difference in the list of requests.
        for (auto [host, kind] :
             {std::pair{kPrimary, c.primary_signature}, {kMirror, c.mirror_signature}}) {
            for (auto& route : signature_routes(host, kind, c.archive_size, signatures.path()))
                scenario.routes.push_back(route);
        }
    }

    // Second servers the twist needs, started before the main one so that it can name them.
    std::unique_ptr<ds::DownloadServer> other;
    // Its certificate comes from a separate set, whose CA is not the one handed to the request, so
    // the handshake must fail before any request is sent.
    if (c.twist == Twist::UntrustedPrimary)
        other = testing_support::start_download_server(
            ds::Scenario{{serve("", 1000)}}, &testing_support::test_certificates("untrusted"));
    // No certificates are passed, which makes this a plain HTTP server.
    if (c.twist == Twist::PlainHttpTarget)
        other = testing_support::start_download_server(ds::Scenario{{serve("", 1000)}}, nullptr);
    for (auto& route : scenario.routes) {
        // Only the second server's port can be filled in here. The "{port}" of the main server
        // stays as it is, since that server has not started yet.
        if (other)
            route.redirect =
                replace_all(route.redirect, "{plain_port}", std::to_string(other->port()));
    }
    auto server = testing_support::start_download_server(scenario);
    std::string port = std::to_string(server->port());

    DownloadRequest request;
    request.language = c.language;
    request.archive_path = install_dir.path() / "quenlark_download.zip";
    // Both addresses lead to the same server and differ only in the host name.
    request.primary_host = std::string(kPrimary) + ":" + port;
    request.mirror_host = std::string(kMirror) + ":" + port;
    // A fixed time makes the query of each archive and signature request predictable.
    request.clock = [] { return fixed_now; };
    request.time_limit = c.time_limit;
    // Without this CA the client would refuse the test server's certificate, and each row would
    // fail before its scenario began.
    request.extra_ca_pem = read_file(testing_support::test_certificates().ca_certificate);
    request.publisher_keys =
        std::vector{signing_key().public_line, signing_key("backup").public_line};
    // No value at all means an installer built without keys, which downloads without asking for a
    // signature.
    if (c.unchecked) request.publisher_keys.reset();
    // Only the primary moves to the untrusted server. The main server still plays the mirror, so
    // the requests it records are the mirror's alone.
    if (c.twist == Twist::UntrustedPrimary)
        request.primary_host = std::string(kPrimary) + ":" + std::to_string(other->port());
    // The parent folder is not created here, and the row expects the download to report that
    // instead of creating it.
    if (c.twist == Twist::MissingDirectory)
        request.archive_path = install_dir.path() / "missing" / "quenlark_download.zip";
    // The file inside makes the folder non-empty, and the expected listing requires both to be
    // there afterwards.
    if (c.twist == Twist::DirectoryInPlace) {
        fs::create_directories(request.archive_path);
        std::ofstream(request.archive_path / "keep") << "kept";
    }
    // Mounted over the install folder, so it must come before the download and after everything
    // that prepares the folder. It stays in an optional because it has to be unmounted at a chosen
    // moment, after the listing.
    std::optional<TinyDisk> tiny_disk;
    if (c.twist == Twist::TinyDisk) tiny_disk.emplace(install_dir.path(), 16 * 1024);
    // Mounting a tmpfs needs rights that a test run may lack, so the row is skipped instead of
    // failed.
    if (tiny_disk && !tiny_disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    // Imposed as late as possible, after the signature files have been made, and lifted again by
    // the reset below.
    std::optional<FileSizeLimit> size_limit;
    if (c.twist == Twist::FileSizeLimit) size_limit.emplace(16 * 1024);
    std::vector<long> waits;
    // Records each pause and returns at once. The row that uses up its resumes would otherwise
    // sleep 1 + 2 + 4 + 8 + 16 = 31 seconds.
    request.wait = [&](seconds pause) { waits.push_back(static_cast<long>(pause.count())); };

    std::vector<int> events;
    const fs::path log_file = signatures.path() / "install.log";
    ASSERT_TRUE(log::open(log_file, "install"));
    DownloadOutcome outcome =
        download_archive(request, [&](int percent) { events.push_back(percent); });
    // Closed before the test reads the file back, so that the counts below see the complete log.
    log::close();

    EXPECT_EQ(outcome.outcome, c.outcome) << outcome.message;
    if (c.cause_follows) {
        // The cause is the transfer library's own wording, so only the start is compared. The size
        // check then makes sure that some cause follows the prefix.
        EXPECT_TRUE(outcome.message.starts_with(c.message)) << outcome.message;
        EXPECT_GT(outcome.message.size(), std::string("Download stream error: ").size());
    } else {
        EXPECT_EQ(outcome.message, c.message);
    }
    EXPECT_EQ(events, c.events);
    // Must run while the tmpfs is still mounted, because unmounting takes its files away and the
    // folder would look empty whatever the download had left. For failed rows the empty list
    // proves that partial files were removed.
    EXPECT_EQ(listing(install_dir.path()), c.left);
    if (c.outcome == kComplete) {
        std::string archive = read_file(request.archive_path);
        // Compared inside EXPECT_TRUE so that a mismatch reports a size instead of printing the
        // binary contents.
        EXPECT_TRUE(archive == ds::pattern_body(c.archive_size))
            << "the archive holds " << archive.size() << " bytes that differ from the body";
    }
    // The checks on the install folder are done, so the mount and the size limit can go before the
    // log is read and judged.
    tiny_disk.reset();
    size_limit.reset();

    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(asked(*server), c.asked);
    std::vector<std::string> resumes;
    for (const auto& recorded : server->requests()) {
        // The first archive request carries no Range header and is passed over, as are signatures
        // and redirect targets. A resume sent without If-Range is recorded as "(none)" and so
        // fails the comparison: without a validator the source could send the rest of a different
        // version.
        if (recorded.path != kArchivePath || !recorded.header("range")) continue;
        resumes.push_back(*recorded.header("range") + " " +
                          recorded.header("if-range").value_or("(none)"));
    }
    EXPECT_EQ(resumes, c.resumes);
    // The log tells every resume and every request the server saw (and those it never saw).
    std::string logged = read_file(log_file);
    auto count = [&logged](std::string_view text) {
        std::size_t found = 0;
        for (auto at = logged.find(text); at != std::string::npos; at = logged.find(text, at + 1))
            ++found;
        return found;
    };
    // One log line for each pause, so a resume that is made but not logged is caught too.
    EXPECT_EQ(count(": resuming after "), c.waits.size()) << logged;
    // At least as many, not exactly: a request that died in the TLS handshake is logged although
    // the main server never saw it.
    EXPECT_GE(count("] GET https://"), server->requests().size()) << logged;
    // An untrusted certificate or a plain HTTP redirect must stop the client before it sends a
    // request, so even one recorded here is a failure.
    if (other) EXPECT_TRUE(other->requests().empty()) << "the plain or untrusted server was asked";
    for (const auto& recorded : server->requests()) {
        EXPECT_EQ(recorded.method, "GET");
        EXPECT_EQ(recorded.header("user-agent"), "Quenlark-Installer/1.0");
        // No compression may be offered: lengths, range offsets and the signature all refer to the
        // archive's own bytes.
        EXPECT_EQ(recorded.header("accept-encoding"), std::nullopt);
        // Redirect targets such as /loop are left out, since their addresses are used as the
        // server gave them, without the added number.
        if (recorded.path == kArchivePath || recorded.path == kSignaturePath)
            EXPECT_EQ(recorded.query, kFixedQuery);
    }
}

// Row names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, DownloadScenarios, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Through a real tunnelling proxy, whose own "200 Connection established" must not pass for
// the primary's 404; NO_PROXY sends the local hosts past it.
TEST(DownloadProxy, EnvironmentVariablesAreHonoured) {
    auto proxy_started = ds::ConnectProxy::start();
    ASSERT_TRUE(proxy_started.ok()) << proxy_started.error();
    ds::ConnectProxy& proxy = **proxy_started;
    // With the primary answering 404, each run contacts both hosts, so both connections can be
    // checked for going through the proxy or past it.
    auto server = testing_support::start_download_server(ds::Scenario{
        {{.host = kPrimary, .status = 404, .body = pattern(5000)}, serve(kMirror, 1000)}});
    const std::string port = std::to_string(server->port());
    // CONNECT targets carry the port, and the primary comes first because it is tried first.
    const std::vector<std::string> both = {"127.0.0.1:" + port, "localhost:" + port};
    const std::string url = "http://127.0.0.1:" + std::to_string(proxy.port());
    const std::string local = "127.0.0.1,localhost";

    // A set of variables and the targets the proxy should newly see. An empty list means that both
    // hosts were reached directly.
    struct ProxyCase {
        std::map<std::string, std::string> variables;
        std::vector<std::string> tunnelled;
    };
    // Both spellings of each variable count, and HTTP_PROXY serves these https addresses as well.
    // The last two rows name the proxy but exempt both hosts.
    const std::vector<ProxyCase> proxy_cases = {
        {{}, {}},
        {{{"HTTPS_PROXY", url}}, both},
        {{{"https_proxy", url}}, both},
        {{{"ALL_PROXY", url}}, both},
        {{{"all_proxy", url}}, both},
        {{{"HTTP_PROXY", url}}, both},
        {{{"http_proxy", url}}, both},
        {{{"HTTPS_PROXY", url}, {"NO_PROXY", local}}, {}},
        {{{"all_proxy", url}, {"no_proxy", local}}, {}},
    };
    ScratchDir install_dir("download-proxy");
    // One proxy serves all the cases and its list of targets keeps growing, so each case looks
    // only at what lies behind this mark. After the first proxied case it is 2, and the next case
    // compares the targets from index 2 on.
    std::size_t seen = 0;
    for (const ProxyCase& proxy_case : proxy_cases) {
        ScopedEnvironment environment;
        // Clears whatever the machine running the tests has set, since a proxy variable left over
        // from there would change the result of nearly every case.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            environment.unset(name);
        std::string described;
        for (const auto& [name, value] : proxy_case.variables) {
            environment.set(name, value);
            described += name + "=" + value + " ";
        }
        SCOPED_TRACE(described);
        DownloadRequest request;
        request.archive_path = install_dir.path() / "quenlark_download.zip";
        request.primary_host = "127.0.0.1:" + port;
        request.mirror_host = "localhost:" + port;
        request.extra_ca_pem = read_file(testing_support::test_certificates().ca_certificate);
        request.publisher_keys.reset();  // signatures are the table's business
        std::vector<int> events;
        auto outcome = download_archive(request, [&](int percent) { events.push_back(percent); });

        EXPECT_EQ(outcome.outcome, kComplete) << outcome.message;
        // Progress of the mirror's 1000 bytes alone: the 5000-byte body of the 404 must not be
        // reported.
        EXPECT_EQ(events, (std::vector<int>{100, 100}));
        EXPECT_TRUE(read_file(request.archive_path) == ds::pattern_body(1000));
        auto targets = proxy.targets();
        // Compares the order as well as the hosts. Signed arithmetic on the iterator is the reason
        // for the cast.
        EXPECT_EQ(
            std::vector<std::string>(targets.begin() + static_cast<long>(seen), targets.end()),
            proxy_case.tunnelled);
        seen = targets.size();
    }
}

// With no proxy variable set, the system's answer for each address counts (here a stand-in
// for the settings, in front of real proxies), redirect targets included. A proxy that wants
// credentials ends that source's trial, as does a list whose every proxy refuses the
// connection: the next source is tried. One that refuses gives way to the next of its list.
TEST(DownloadProxy, SystemProxyServesWhenNoVariableNamesOne) {
    auto tunnel_started = ds::ConnectProxy::start();
    // Records the targets it is asked for but demands credentials, which the request does not
    // supply, so nothing gets through it to the server.
    auto gate_started = ds::ConnectProxy::start({.demand_credentials = true});
    ASSERT_TRUE(tunnel_started.ok() && gate_started.ok());
    ds::ConnectProxy& tunnel_proxy = **tunnel_started;
    ds::ConnectProxy& gate_proxy = **gate_started;
    const std::string tunnel = "http://127.0.0.1:" + std::to_string(tunnel_proxy.port());
    const std::string gate = "http://127.0.0.1:" + std::to_string(gate_proxy.port());
    // Nothing is expected to listen on port 1, so a connection there is refused at once instead of
    // timing out.
    const std::string refused = "http://127.0.0.1:1";
    const std::string local = "127.0.0.1,localhost";

    // One case: the variables, the system's answers by host, and what each proxy and the server
    // should then see. The archive sizes differ by source, 1000 bytes from the primary and 2000
    // from the mirror, so the size of the result shows who delivered it.
    struct SystemCase {
        std::string name;
        std::map<std::string, std::string> variables;
        std::map<std::string, std::vector<std::string>> system;  // host -> proxies; absent: direct
        std::vector<std::string> tunnelled;  // hosts of the CONNECTs each proxy saw
        std::vector<std::string> gated;
        std::vector<std::string> asked;  // at the server
        std::uint64_t size;              // 0: no source answered
        // False where a proxy variable is set: the variable decides, and the system must not even
        // be asked.
        bool system_asked = true;
        // What the hosts serve, when not an archive of 1000 bytes each.
        std::vector<ds::Route> routes = {serve(kPrimary, 1000), serve(kMirror, 2000)};
    };
    const std::string moved = std::string(kMirror) + " /moved.zip";
    // In "credentials_wanted" the primary's CONNECT reaches the gate and fails there, and the
    // mirror, which has no entry, is asked directly and delivers 2000 bytes. In the lists an empty
    // string means a direct connection, so "refused_then_direct" still gets the primary's archive.
    // The gate behind the tunnel in the longer list must stay unused, because the tunnel already
    // worked.
    const std::vector<SystemCase> system_cases = {
        {"direct", {}, {}, {}, {}, {P}, 1000},
        {"through_the_system_proxy", {}, {{kPrimary, {tunnel}}}, {kPrimary}, {}, {P}, 1000},
        {"variables_first",
         {{"HTTPS_PROXY", tunnel}},
         {{kPrimary, {gate}}},
         {kPrimary},
         {},
         {P},
         1000,
         false},
        {"no_proxy_still_applies", {{"NO_PROXY", local}}, {{kPrimary, {gate}}}, {}, {}, {P}, 1000},
        {"credentials_wanted", {}, {{kPrimary, {gate}}}, {}, {kPrimary}, {M}, 2000},
        {"refused", {}, {{kPrimary, {refused}}}, {}, {}, {M}, 2000},
        {"refused_then_the_next_of_the_list",
         {},
         {{kPrimary, {refused, tunnel, gate}}},
         {kPrimary},
         {},
         {P},
         1000},
        {"refused_then_direct", {}, {{kPrimary, {refused, ""}}}, {}, {}, {P}, 1000},
        {"every_one_of_the_list_refused", {}, {{kPrimary, {refused, refused}}}, {}, {}, {M}, 2000},
        {"redirect_target_chooses_its_own",
         {},
         {{kMirror, {tunnel}}},
         {kMirror},
         {},
         {P, moved},
         3000,
         true,
         {{.host = kPrimary, .status = 302, .redirect = "https://localhost:{port}/moved.zip"},
          {.host = kMirror, .path = "/moved.zip", .body = pattern(3000)}}},
        {"credentials_wanted_by_both",
         {},
         {{kPrimary, {gate}}, {kMirror, {gate}}},
         {},
         {kPrimary, kMirror},
         {},
         0},
    };
    ScratchDir install_dir("download-system-proxy");
    for (const SystemCase& c : system_cases) {
        SCOPED_TRACE(c.name);
        auto server = testing_support::start_download_server({c.routes});
        const std::string port = std::to_string(server->port());
        // Both proxies outlive the cases, so the counts taken here separate this case's
        // connections from earlier ones.
        std::size_t tunnelled_before = tunnel_proxy.targets().size();
        std::size_t gated_before = gate_proxy.targets().size();
        ScopedEnvironment environment;
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            environment.unset(name);
        for (const auto& [name, value] : c.variables) environment.set(name, value);
        int system_calls = 0;
        DownloadRequest request;
        request.archive_path = install_dir.path() / "quenlark_download.zip";
        request.primary_host = std::string(kPrimary) + ":" + port;
        request.mirror_host = std::string(kMirror) + ":" + port;
        request.extra_ca_pem = read_file(testing_support::test_certificates().ca_certificate);
        request.publisher_keys.reset();
        // Stands in for the system's settings and is asked with a full address. Looking up just
        // the host keeps the table free of ports, which change with each server. A host without an
        // entry gets an empty list, meaning no proxy.
        request.system_proxy = [&](const std::string& url) {
            ++system_calls;
            auto found = c.system.find(platform::url_host(url));
            return found == c.system.end() ? std::vector<std::string>{} : found->second;
        };
        auto outcome = download_archive(request, [](int) {});

        // Returns the hosts of the targets added since `before`. The port is cut at the last
        // colon, so "localhost:40123" becomes "localhost".
        auto hosts_since = [&](const ds::ConnectProxy& proxy, std::size_t before) {
            std::vector<std::string> hosts;
            auto targets = proxy.targets();
            for (std::size_t i = before; i < targets.size(); ++i)
                hosts.push_back(targets[i].substr(0, targets[i].rfind(':')));
            return hosts;
        };
        EXPECT_EQ(hosts_since(tunnel_proxy, tunnelled_before), c.tunnelled);
        EXPECT_EQ(hosts_since(gate_proxy, gated_before), c.gated);
        EXPECT_EQ(asked(*server), c.asked);
        // Tests only whether the system was asked, because the number of calls depends on how many
        // addresses a case goes through.
        EXPECT_EQ(system_calls > 0, c.system_asked);
        if (c.size == 0) {
            EXPECT_EQ(outcome.outcome, kSoft);
            EXPECT_EQ(outcome.message, "Download failed from all sources");
            // The folder is shared by all the cases, so this also shows that an archive from an
            // earlier case does not survive a failed download.
            EXPECT_FALSE(fs::exists(request.archive_path));
        } else {
            EXPECT_EQ(outcome.outcome, kComplete) << outcome.message;
            EXPECT_TRUE(read_file(request.archive_path) == ds::pattern_body(c.size));
        }
    }
}

// HTTPS_PROXY wins over ALL_PROXY, which wins over HTTP_PROXY, and within a pair the lower-case
// name comes first. An empty https_proxy is passed over and HTTPS_PROXY is used.
TEST(DownloadProxy, HttpsVariablesComeFirstAndEmptyValuesCountAsUnset) {
    struct PrecedenceCase {
        std::map<std::string, std::string> variables;
        // The third member, written as {} in the rows, is not compared. The last one is the name
        // of the winning variable, empty when there is none, even if no_proxy is set.
        ProxySettings expected;  // the log names the variable that won
    };
    const std::vector<PrecedenceCase> precedence = {
        {{}, {"", "", {}, ""}},
        {{{"HTTP_PROXY", "h"}, {"ALL_PROXY", "a"}, {"HTTPS_PROXY", "s"}},
         {"s", "", {}, "HTTPS_PROXY"}},
        {{{"HTTP_PROXY", "h"}, {"ALL_PROXY", "a"}}, {"a", "", {}, "ALL_PROXY"}},
        {{{"http_proxy", "h"}, {"HTTP_PROXY", "H"}}, {"h", "", {}, "http_proxy"}},
        {{{"https_proxy", ""}, {"HTTPS_PROXY", "S"}}, {"S", "", {}, "HTTPS_PROXY"}},
        {{{"no_proxy", "n"}, {"NO_PROXY", "N"}}, {"", "n", {}, ""}},
    };
    for (const auto& c : precedence) {
        // Answers as getenv would, with null for a name that is not set. The pointers lead into
        // the row's own map, which outlives the call.
        ProxySettings got = proxy_from_environment([&](const char* name) -> const char* {
            auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(got.proxy, c.expected.proxy);
        EXPECT_EQ(got.no_proxy, c.expected.no_proxy);
        EXPECT_EQ(got.variable, c.expected.variable);
    }
}

// A 206 is appended only when it continues at the offset, runs to the end, and names the
// first answer's total.
TEST(DownloadResume, AnswerContinuesOnlyWhereTheBodyStopped) {
    // `total` is the length the first answer announced, or nothing if it had none. In that case
    // the total in the range has nothing to agree with, and the range must only be consistent in
    // itself.
    struct RangeCase {
        std::string content_range;
        std::optional<std::uint64_t> total;
        bool continues;
    };
    // The body stopped at 300 of 1000 bytes. The refused rows start at 0, name another total, end
    // early at 499, leave the total open, or end at 1000 although the last byte is 999. The others
    // are malformed: "bytes=" is the form of a request, not of an answer, and text after the total
    // is not accepted.
    const std::vector<RangeCase> ranges = {
        {"bytes 300-999/1000", 1000, true},   {"bytes 300-999/1000", std::nullopt, true},
        {"bytes 0-999/1000", 1000, false},    {"bytes 300-999/2000", 1000, false},
        {"bytes 300-499/1000", 1000, false},  {"bytes 300-999/*", 1000, false},
        {"bytes 300-1000/1000", 1000, false}, {"bytes=300-999/1000", 1000, false},
        {"bytes 300-999/1000x", 1000, false}, {"", 1000, false},
    };
    for (const auto& c : ranges) {
        ResponseHead head{.status = 206, .content_range = c.content_range};
        EXPECT_EQ(continues_body(head, 300, c.total), c.continues) << c.content_range;
    }
}

// The result is what a resume sends in If-Range. An empty one means that no resume can be made, as
// the table's two weak-tag rows show: they end after a single archive request, with no pause.
TEST(DownloadResume, StrongTagElseDateWithoutAnyTagIsTheValidator) {
    const std::string date = kDate;
    EXPECT_EQ(resume_validator({.etag = "\"a\"", .last_modified = date}), "\"a\"");
    // Beside a weak tag the date may not tell versions apart.
    EXPECT_EQ(resume_validator({.etag = "W/\"a\"", .last_modified = date}), "");
    // With no tag of any kind, the date is the best validator there is and is used as it came.
    EXPECT_EQ(resume_validator({.last_modified = date}), date);
    EXPECT_EQ(resume_validator({.etag = "W/\"a\""}), "");
    EXPECT_EQ(resume_validator({}), "");
}

// The comparison is exact: other cases and regional forms such as "zh-TW" keep the primary first,
// and so does an empty language.
TEST(DownloadSources, MirrorFirstOnlyForExactlyZh) {
    const std::vector<std::pair<std::string, bool>> languages = {{"zh", true},     {"en", false},
                                                                 {"ZH", false},    {"zh-TW", false},
                                                                 {"zh-CN", false}, {"", false}};
    for (const auto& [language, mirror_first] : languages) {
        // The order of the two addresses is the order of trial. A port given with the host is
        // kept, and the number 42 ends up in the query.
        auto addresses = request_addresses(language, "p.example", "m.example:8443", 42);
        std::array<std::string, 2> primary_first = {
            "https://p.example/quenlark-desktop.zip?_t=42",
            "https://m.example:8443/quenlark-desktop.zip?_t=42"};
        std::array<std::string, 2> expected = primary_first;
        // Only the order changes with the language. Both addresses are there in either case, so
        // the other source remains as the fallback.
        if (mirror_first) std::swap(expected[0], expected[1]);
        EXPECT_EQ(addresses, expected) << "language \"" << language << "\"";
    }
}

TEST(DownloadSources, CacheBustingNumberIsWholeSecondsAndNeverNegative) {
    using Clock = system_clock;
    // The 900 ms are dropped, not rounded up.
    EXPECT_EQ(cache_busting_number(fixed_now), 1'700'000'000u);
    EXPECT_EQ(cache_busting_number(Clock::time_point{}), 0u);
    // Half a second before the epoch gives 0 as well, whichever way the fraction would be cut.
    EXPECT_EQ(cache_busting_number(Clock::time_point{} - milliseconds(500)), 0u);
    // A day before the epoch is -86400 seconds, which would become a huge number if it were simply
    // converted to an unsigned type, so it is held at 0.
    EXPECT_EQ(cache_busting_number(Clock::time_point{} - hours(24)), 0u);
}

}  // namespace
}  // namespace quenlark::install

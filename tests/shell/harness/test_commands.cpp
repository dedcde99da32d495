#include "test_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace quenlark::testing {

namespace {

using shell::ArgType;
using shell::EventSink;
using shell::Json;
using shell::Mode;

Result<Json> echo(const Json& args, EventSink&) { return Json{{"text", args["text"]}}; }

Result<Json> report(const Json& args, EventSink&) {
    std::printf("%s\n", args["text"].get<std::string>().c_str());
    std::fflush(stdout);
    return Json();
}

Result<Json> count(const Json&, EventSink&) {
    static int calls = 0;
    return Json(++calls);
}

Result<Json> emit_burst(const Json& args, EventSink& events) {
    std::string event = args["event"].get<std::string>();
    int total = args.value("count", 0);
    for (int i = 0; i < total; ++i) {
        if (auto sent = events.emit(event, Json(i)); !sent) return fail(sent);
    }
    return Json(total);
}

// Arrival times of "stamp" calls. A page awaiting one call before the next makes each gap
// one whole round trip (page -> native -> page -> native), timed with the native clock,
// which is finer than the page's coarsened one.
std::vector<std::chrono::steady_clock::time_point>& stamps() {
    static std::vector<std::chrono::steady_clock::time_point> arrivals;
    return arrivals;
}

Result<Json> stamp(const Json&, EventSink&) {
    stamps().push_back(std::chrono::steady_clock::now());
    return Json();
}

// The gaps between consecutive stamps in milliseconds, sorted; the stamps are cleared.
Result<Json> stamp_gaps(const Json&, EventSink&) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < stamps().size(); ++i) {
        gaps.push_back(
            std::chrono::duration<double, std::milli>(stamps()[i] - stamps()[i - 1]).count());
    }
    stamps().clear();
    std::sort(gaps.begin(), gaps.end());
    return Json(gaps);
}

Result<Json> sleep_long(const Json&, EventSink&) {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return Json("woke up");
}

}  // namespace

shell::CommandTable test_commands() {
    return {
        {"echo", {{"text", ArgType::String}}, Mode::Sync, echo},
        {"pair",
         {{"name", ArgType::String}, {"flag", ArgType::Boolean}},
         Mode::Sync,
         [](const Json& args, EventSink&) -> Result<Json> { return args; }},
        {"count", {}, Mode::Sync, count},
        {"fail",
         {},
         Mode::Sync,
         [](const Json&, EventSink&) -> Result<Json> { return fail("failed on purpose"); }},
        {"report", {{"text", ArgType::String}}, Mode::Sync, report},
        {"emit_burst", {{"event", ArgType::String}}, Mode::Async, emit_burst},
        {"sleep", {}, Mode::Async, sleep_long},
        {"stamp", {}, Mode::Sync, stamp},
        {"stamp_gaps", {}, Mode::Sync, stamp_gaps},
    };
}

}  // namespace quenlark::testing

// quenlark-download-client: runs the installer's download step once and prints one JSON line
// with the outcome, the progress events and the peak memory.
//
//   quenlark-download-client --out PATH [--primary HOST] [--mirror HOST] [--language L]
//                            [--ca PEM] [--time-limit-ms N] [--public-key LINE | --signatures off]
//
// Archives are checked against the compiled-in publisher keys unless --public-key names
// another one or --signatures off skips the check.

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "install/download/download.h"
#include "peak_memory.h"

using namespace quenlark::install;

namespace {

// The switch has no default, so a compiler can warn when an enumerator is added without a name
// here.
const char* outcome_name(DownloadOutcome::Outcome outcome) {
    switch (outcome) {
        case DownloadOutcome::Outcome::Complete:
            return "complete";
        case DownloadOutcome::Outcome::SoftFailure:
            return "soft";
        case DownloadOutcome::Outcome::HardFailure:
            return "hard";
    }
    // Reached only when the value matches none of the three enumerators.
    return "?";
}

// Applies one name and value pair; a repeated option overwrites the earlier value. False means an
// unknown name, a --signatures value other than "off", or a --ca file that cannot be opened.
bool apply(DownloadRequest& request, const std::string& name, const std::string& value) {
    if (name == "--out")
        request.archive_path = value;
    else if (name == "--primary")
        request.primary_host = value;
    else if (name == "--mirror")
        request.mirror_host = value;
    else if (name == "--language")
        request.language = value;
    else if (name == "--time-limit-ms")
        request.time_limit = std::chrono::milliseconds(std::stol(value));
    else if (name == "--public-key")
        request.publisher_keys = std::vector{value};
    else if (name == "--signatures" && value == "off")
        request.publisher_keys.reset();
    else if (name == "--ca") {
        std::ifstream file(value);
        std::stringstream text;
        text << file.rdbuf();
        // Copying through rdbuf() sets flags on `text`, not on `file`, so this still tells whether
        // the open succeeded. An empty file passes and gives an empty PEM.
        if (!file) return false;
        request.extra_ca_pem = text.str();
    } else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DownloadRequest request;
    // Takes arguments two at a time and never reads past the end. With argc 4, i = 1 handles
    // argv[1] and argv[2], then i = 3 stops the loop and leaves argv[3] to the parity check below.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!apply(request, argv[i], argv[i + 1])) {
            std::cerr << "quenlark-download-client: bad argument " << argv[i] << "\n";
            return 2;
        }
    }
    // argc counts the program name, so complete pairs make it odd; an even count means an option
    // without its value.
    if (argc % 2 == 0 || request.archive_path.empty()) {
        std::cerr << "usage: quenlark-download-client --out PATH [--primary HOST] [--mirror HOST]"
                     " [--language L] [--ca PEM] [--time-limit-ms N]"
                     " [--public-key LINE | --signatures off]\n";
        return 2;
    }
    long events = 0;
    // Stays -1 in the output when no progress event arrived, which tells that apart from a
    // reported 0 percent.
    int last = -1;
    auto start = std::chrono::steady_clock::now();
    DownloadOutcome outcome = download_archive(request, [&](int percent) {
        ++events;
        last = percent;
    });
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    nlohmann::json line = {{"outcome", outcome_name(outcome.outcome)},
                           {"message", outcome.message},
                           {"events", events},
                           {"last_percent", last},
                           {"seconds", elapsed.count()},
                           {"peak_rss_kib", peak_resident_kib()}};
    std::cout << line.dump() << std::endl;
    // Both 0 and 1 come with a JSON line; argument errors return 2 earlier and print only to
    // stderr.
    return outcome.outcome == DownloadOutcome::Outcome::Complete ? 0 : 1;
}

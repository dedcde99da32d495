// quenlark-download-server: the local download server as a program, for scripts.
//
//   quenlark-download-server (--scenario FILE | --serve FILE) (--cert PEM --key PEM | --plain)
//                            [--port N] [--log FILE] [--ready-file FILE]
//
// Listens on 127.0.0.1, prints the port on standard output once listening (and writes it to
// the ready file), and runs until SIGINT or SIGTERM.

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "download_server/download_server.h"
#include "download_server/program_support.h"

using namespace quenlark;
using namespace quenlark::download_server;

namespace {

int usage(const std::string& problem) {
    std::cerr << "quenlark-download-server: " << problem << "\n"
              << "usage: quenlark-download-server (--scenario FILE | --serve FILE)\n"
                 "         (--cert PEM --key PEM | --plain) [--port N] [--log FILE]"
                 " [--ready-file FILE]\n";
    // Bad arguments exit with 2, a server that cannot start with 1, so scripts can tell them
    // apart.
    return 2;
}

Result<std::map<std::string, std::string>> parse_arguments(int argc, char** argv) {
    std::map<std::string, std::string> values;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--plain") {
            // The flag takes no value; the empty entry only makes contains() true. For the other
            // options the next argument is the value, and a repeated option keeps its last one.
            values[name] = "";
        } else if (name.starts_with("--") && i + 1 < argc) {
            values[name] = argv[++i];
        } else {
            return fail("unexpected argument " + name);
        }
    }
    return values;
}

Result<Scenario> load_scenario(const std::map<std::string, std::string>& args) {
    if (args.contains("--serve")) return serve_file_scenario(args.at("--serve"));
    if (!args.contains("--scenario")) return fail("--scenario or --serve is required");
    std::ifstream file(args.at("--scenario"));
    std::stringstream text;
    text << file.rdbuf();
    // Checked after the read, but it still catches a file that could not be opened, since the
    // stream stays failed.
    if (!file) return fail("cannot read " + args.at("--scenario"));
    return parse_scenario(text.str());
}

Result<ServerOptions> options_from(const std::map<std::string, std::string>& args) {
    auto scenario = load_scenario(args);
    if (!scenario) return fail(scenario);
    ServerOptions options{*scenario, {}, {}, {}, 0};
    bool plain = args.contains("--plain");
    // Refuses when both sides agree: --plain together with a full pair (true, true), or no --plain
    // and an incomplete pair (false, false). Past this check, no --plain means both names are
    // present, so the at() calls below find them.
    if (plain == (args.contains("--cert") && args.contains("--key")))
        return fail("give either --cert and --key, or --plain");
    if (!plain) {
        options.certificate = args.at("--cert");
        options.private_key = args.at("--key");
    }
    if (args.contains("--log")) options.request_log = args.at("--log");
    if (args.contains("--port")) options.port = std::stoi(args.at("--port"));
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    auto args = parse_arguments(argc, argv);
    if (!args) return usage(args.error());
    auto options = options_from(*args);
    if (!options) return usage(options.error());

    // Must come before the server starts: its threads inherit the mask, which leaves the signals
    // to wait_for_stop().
    sigset_t signals = block_stop_signals();

    auto server = DownloadServer::start(std::move(*options));
    if (!server) {
        std::cerr << "quenlark-download-server: " << server.error() << "\n";
        return 1;
    }
    // std::endl flushes, so a script reading through a pipe gets the port at once.
    std::cout << (*server)->port() << std::endl;
    if (args->contains("--ready-file"))
        write_ready_file(args->at("--ready-file"), (*server)->port());

    // The server works on its own threads; the main thread only sleeps here until a signal
    // arrives.
    wait_for_stop(signals);
    (*server)->stop();
    return 0;
}

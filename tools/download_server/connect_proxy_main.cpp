// quenlark-connect-proxy: the tests' tunnelling proxy as a program, for scripts.
//
//   quenlark-connect-proxy --ready-file FILE [--log FILE] [--demand-credentials]
//
// Listens on 127.0.0.1 on a free port, writes the port to the ready file once listening,
// appends the target of every request to the log, and runs until SIGINT or SIGTERM.

#include <iostream>
#include <string>

#include "download_server/connect_proxy.h"
#include "download_server/program_support.h"

using namespace quenlark::download_server;

namespace {

// Fills the options and the ready file's path; false on anything unexpected.
bool parse(int argc, char** argv, ConnectProxyOptions& options, std::string& ready_file) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--demand-credentials")
            options.demand_credentials = true;
        else if (name == "--log" && i + 1 < argc)
            options.log = argv[++i];
        else if (name == "--ready-file" && i + 1 < argc)
            ready_file = argv[++i];
        else
            return false;
    }
    return !ready_file.empty();
}

}  // namespace

int main(int argc, char** argv) {
    ConnectProxyOptions options;
    std::string ready_file;
    if (!parse(argc, argv, options, ready_file)) {
        std::cerr << "usage: quenlark-connect-proxy --ready-file FILE [--log FILE]"
                     " [--demand-credentials]\n";
        return 2;
    }
    sigset_t signals = block_stop_signals();
    auto proxy = ConnectProxy::start(options);
    if (!proxy) {
        std::cerr << "quenlark-connect-proxy: " << proxy.error() << "\n";
        return 1;
    }
    write_ready_file(ready_file, (*proxy)->port());
    wait_for_stop(signals);
    return 0;
}

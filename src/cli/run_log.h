#pragma once
// The start of every run's log: what runs, and the build settings support asks about first.

#include <string>
#include <vector>

#include "cli/options.h"

namespace quenlark::cli {

// Opens the run's log (at --log's file, else in the log folder) and writes the version, the
// mode, the command line, the download hosts and the ids of the publisher keys (never the keys).
void open_run_log(const Options& options, const std::vector<std::string>& args);

}  // namespace quenlark::cli

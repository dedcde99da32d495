// quenlark-extract [--threads N] ARCHIVE DIR: the installer's extraction step and executable
// search, run by hand. Prints the executable's path and exits 0, or prints the step's message
// and exits 1. Like the step, it deletes ARCHIVE after a complete extraction. N bounds the
// threads that write the entries (default: one per processor), for measuring how it scales.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/extraction.h"

int main(int argc, char** argv) {
    unsigned threads = 0;
    bool usable = argc == 3;
    if (argc == 5 && std::strcmp(argv[1], "--threads") == 0) {
        threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        usable = threads > 0;
        argv += 2;
    }
    if (!usable) {
        std::fprintf(stderr, "usage: quenlark-extract [--threads N] ARCHIVE DIR\n");
        return 2;
    }
    auto executable = quenlark::install::extract_archive(argv[1], argv[2],
                                                         quenlark::install::free_space_of, threads);
    if (!executable) {
        std::fprintf(stderr, "%s\n", executable.error().c_str());
        return 1;
    }
    std::printf("%s\n", executable->c_str());
    return 0;
}

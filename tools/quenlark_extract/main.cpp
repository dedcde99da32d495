// quenlark-extract ARCHIVE DIR: the installer's extraction step and executable search, run
// by hand. Prints the executable's path and exits 0, or prints the step's message and exits
// 1. Like the step, it deletes ARCHIVE after a complete extraction.

#include <cstdio>

#include "install/extraction.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quenlark-extract ARCHIVE DIR\n");
        return 2;
    }
    auto executable = quenlark::install::extract_archive(argv[1], argv[2]);
    if (!executable) {
        std::fprintf(stderr, "%s\n", executable.error().c_str());
        return 1;
    }
    std::printf("%s\n", executable->c_str());
    return 0;
}

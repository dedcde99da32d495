#include "cli/exit_status.h"

#include "install/disk_space.h"

namespace quenlark::cli {

std::string exit_status_table() {
    return "  0  done (also after --help and --version)\n"
           "  1  any other failure; standard error says what\n"
           "  2  a bad option, or a drive that is not one of this machine\n"
           "  3  not enough room on the drive\n"
           "  4  the download failed from every host\n"
           "  5  the archive failed its signature check\n";
}

// The installation's own failure texts are fixed, so they name the cause reliably.
ExitStatus status_for_install_failure(std::string_view message) {
    if (message.starts_with(install::kNoSpacePrefix) ||
        message.starts_with("Write error: disk may be full"))
        return ExitStatus::NoRoom;
    if (message == "Archive signature check failed") return ExitStatus::Signature;
    if (message == "Download failed from all sources" ||
        message.starts_with("Download stream error: "))
        return ExitStatus::Network;
    // A drive letter of the right shape that names no drive of this machine.
    if (message.ends_with(" is not a drive of this machine")) return ExitStatus::BadOption;
    return ExitStatus::Failed;
}

}  // namespace quenlark::cli

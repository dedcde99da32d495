#pragma once
// The exit statuses of the quiet modes: one per failure a script may want to act on.

#include <string>
#include <string_view>

namespace quenlark::cli {

enum class ExitStatus : int {
    Success = 0,
    Failed = 1,  // anything else; the message on standard error says what
    BadOption = 2,
    NoRoom = 3,
    Network = 4,
    Signature = 5,
};

// One line per status, "  N  meaning", for the usage text.
std::string exit_status_table();

// The status for an installation's failure message.
ExitStatus status_for_install_failure(std::string_view message);

}  // namespace quenlark::cli

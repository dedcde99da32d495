#include "password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "platform/file_io.h"

namespace quenlark::publish {

namespace {

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

std::string line_from_terminal() {
    termios saved{};
    bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << "Password: " << std::flush;
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    return first_line(line);
}

}  // namespace

Result<std::string> read_password(const std::optional<std::filesystem::path>& password_file) {
    if (!password_file) return line_from_terminal();
    auto text = platform::read_regular_file(*password_file);
    if (!text) return fail("Cannot read the password file " + password_file->string() + ".");
    return first_line(*text);
}

}  // namespace quenlark::publish

/*
 * Turns the argument list into an Options value or a one-line error. parse_options first looks for
 * help and version, then calls apply until the arguments run out; a Parser carries the position
 * and the names met so far. Rules about combinations are checked after that loop, because they
 * depend on the whole set of names, and the run mode is settled last. The two text functions at
 * the end build what help and version print.
 */
#include "cli/options.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>

#include "cli/exit_status.h"
#include "install/download/download.h"

namespace quenlark::cli {
namespace {

// Options that only shape a quiet install.
const std::set<std::string, std::less<>> kInstallOnly = {
    "--drive", "--language", "--no-desktop-shortcut", "--no-start-menu-shortcut"};

// Checks the form alone: "d:" passes and keeps its case, while "D" and "D:\" fail on length.
// Whether the drive exists is not asked here.
bool is_drive(std::string_view text) {
    return text.size() == 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// One option, its value taken from "--name=value" or from the next argument.
struct Parser {
    // A reference, so the argument list must outlive the parser.
    const std::vector<std::string>& args;
    std::size_t next = 0;
    // Names without their "=value" part, so "--drive=D:" and "--drive E:" count as the same
    // option. parse_options also reads this set to judge combinations.
    std::set<std::string, std::less<>> seen;

    // An inline value leaves `next` alone; otherwise the next argument is consumed, even if it
    // looks like an option. In "--drive --quiet" the value is "--quiet", which is_drive then
    // rejects.
    Result<std::string> value_of(std::string_view name, std::string_view inline_value,
                                 bool has_inline) {
        if (has_inline) return std::string(inline_value);
        if (next >= args.size()) return fail("option " + std::string(name) + " needs a value");
        return args[next++];
    }
};

// Consumes one option and, where needed, its value. The caller must make sure that an argument is
// left. The two flags go back separately because the mode depends on both.
Result<void> apply(Parser& parser, Options& options, bool& quiet, bool& uninstall) {
    std::string_view arg = parser.args[parser.next++];
    // The first "=" splits, so "--log=a=b.txt" gives the name "--log" and the value "a=b.txt".
    std::size_t equals = arg.find('=');
    std::string name(arg.substr(0, equals));
    // Keeps "--log=", an empty value, apart from "--log", which takes the next argument.
    bool has_inline = equals != std::string_view::npos;
    std::string_view inline_value = has_inline ? arg.substr(equals + 1) : std::string_view{};
    if (!parser.seen.insert(name).second) return fail("option " + name + " given twice");

    // Keep this list in step with the assignments below: a name listed here without one would be
    // accepted and have no effect.
    bool takes_value = name == "--drive" || name == "--language" || name == "--finish-uninstall" ||
                       name == "--after" || name == "--log";
    if (has_inline && !takes_value) return fail("option " + name + " takes no value");
    if (name == "--quiet") {
        quiet = true;
    } else if (name == "--uninstall") {
        uninstall = true;
    } else if (name == "--no-desktop-shortcut") {
        options.desktop_shortcut = false;
    } else if (name == "--no-start-menu-shortcut") {
        options.start_menu_shortcut = false;
    } else if (takes_value) {
        auto value = parser.value_of(name, inline_value, has_inline);
        if (!value) return fail(value);
        if (name == "--drive" && !is_drive(*value))
            return fail("--drive wants a drive letter and a colon, such as D:");
        if (name == "--language" && *value != "en" && *value != "zh")
            return fail("--language wants en or zh");
        // Empty values of --finish-uninstall and --after pass here and are caught in
        // parse_options.
        if (name == "--log" && value->empty()) return fail("--log wants a file name");
        if (name == "--drive") options.drive = *value;
        if (name == "--language") options.language = *value;
        if (name == "--finish-uninstall") options.finish_dir = *value;
        if (name == "--after") options.after = *value;
        if (name == "--log") options.log_file = *value;
    } else {
        return fail("unknown option " + name);
    }
    return {};
}

// Compares whole arguments without knowing which are values, so "--log --help" is a request for
// help.
bool asks_for(const std::vector<std::string>& args, std::initializer_list<std::string_view> names) {
    return std::any_of(args.begin(), args.end(), [names](const std::string& arg) {
        return std::find(names.begin(), names.end(), arg) != names.end();
    });
}

}  // namespace

Result<Options> parse_options(const std::vector<std::string>& args, Conventions conventions) {
    Options options;
    // Runs before any parsing, so "--bogus --help" still gives Help instead of an error.
    if (asks_for(args, {"--help", "-h"}) || (conventions.slash_help && asks_for(args, {"/?"}))) {
        options.mode = RunMode::Help;
        return options;
    }
    if (asks_for(args, {"--version"})) {
        options.mode = RunMode::Version;
        return options;
    }
    bool quiet = false;
    bool uninstall = false;
    Parser parser{args, 0, {}};
    while (parser.next < args.size()) {
        // Moves the position by one or two arguments, which ends the loop; the first error stops
        // the parse.
        auto applied = apply(parser, options, quiet, uninstall);
        if (!applied) return fail(applied);
    }
    // Only the uninstaller hands this to its copy, with exactly these two options.
    bool finishing = parser.seen.contains("--finish-uninstall") || parser.seen.contains("--after");
    if (finishing) {
        // Names in the set are unique, so two names with both values filled can only be this pair.
        // With "--finish-uninstall X --log F" the count is right, but `after` is empty and the
        // parse fails.
        if (parser.seen.size() != 2 || options.finish_dir.empty() || options.after.empty())
            return fail("--finish-uninstall goes with --after and nothing else");
        options.mode = RunMode::FinishUninstall;
        return options;
    }
    bool install_options = false;
    // --log is not in kInstallOnly, so it passes the two checks below in window and quiet runs
    // alike.
    for (const auto& name : parser.seen) install_options |= kInstallOnly.contains(name);
    if (uninstall && install_options) return fail("--uninstall takes only --quiet");
    if (!uninstall && !quiet && install_options)
        return fail("install options need --quiet; without it the wizard asks");
    // With neither flag the mode keeps its default, Window.
    if (uninstall)
        options.mode = quiet ? RunMode::QuietUninstall : RunMode::UninstallWindow;
    else if (quiet)
        options.mode = RunMode::QuietInstall;
    return options;
}

std::string usage_text(Conventions conventions) {
    std::string help_names = conventions.slash_help ? "--help, -h, /?" : "--help, -h";
    // Pads the names to the column of the descriptions: two spaces of indent plus 27 characters.
    // resize would cut a longer list of names, so it must stay under 27.
    help_names.resize(27, ' ');
    return "usage: quenlark-installer [option...]\n"
           "Without options the installer opens its window and asks.\n"
           "\n"
           "  --quiet                    install without a window into the Quenlark folder of\n"
           "                             drive C:, progress on standard output\n"
           "  --drive D:                 with --quiet: the drive to install on\n"
           "  --language en|zh           with --quiet: the installation's language (zh asks\n"
           "                             the mirror first)\n"
           "  --no-desktop-shortcut      with --quiet: no shortcut on the desktop\n"
           "  --no-start-menu-shortcut   with --quiet: no start-menu entry\n"
           "  --uninstall                open the window that removes the installation this\n"
           "                             uninstaller belongs to\n"
           "  --uninstall --quiet        remove it without a window\n"
           "  --log FILE                 write this run's log to FILE instead of the log folder\n"
           "  " +
           help_names +
           "this text\n"
           "  --version                  the version and the download hosts\n"
           "\n"
           "exit statuses:\n" +
           exit_status_table();
}

std::string version_text() {
    // QUENLARK_VERSION must be a string literal, since it is joined to its neighbours by
    // adjacency.
    return "Quenlark Installer " QUENLARK_VERSION "\ndownload hosts: " +
           install::default_primary_host() + ", " + install::default_mirror_host() + "\n";
}

}  // namespace quenlark::cli

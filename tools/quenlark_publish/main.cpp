// quenlark-publish: a publisher's release path, through the installer's own code.
//
//   quenlark-publish check ARCHIVE
//   quenlark-publish sign ARCHIVE --key SECRET_KEY (--public-keys KEYS | --build DIR)
//                         [--password-file FILE] [--output SIGNATURE]
//   quenlark-publish verify ARCHIVE SIGNATURE (--public-keys KEYS | --build DIR)
//   quenlark-publish layout ARCHIVE SIGNATURE OUTDIR [--public-keys KEYS | --build DIR]
//
// Exits 0 on success, 1 with a sentence on standard error when the release would fail or
// the command could not be done (nothing is written then), 2 for a wrong command line.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive_check.h"
#include "password_input.h"
#include "platform/file_io.h"
#include "release_keys.h"
#include "release_layout.h"
#include "release_signing.h"
#include "staged_file.h"

using namespace quenlark;
using namespace quenlark::publish;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: quenlark-publish check ARCHIVE\n"
    "       quenlark-publish sign ARCHIVE --key SECRET_KEY (--public-keys KEYS | --build DIR)\n"
    "                             [--password-file FILE] [--output SIGNATURE]\n"
    "       quenlark-publish verify ARCHIVE SIGNATURE (--public-keys KEYS | --build DIR)\n"
    "       quenlark-publish layout ARCHIVE SIGNATURE OUTDIR [--public-keys KEYS | --build DIR]\n";

// The value returned here, like the one from failed(), travels back through the command function
// and becomes the exit status.
int usage(const std::string& problem) {
    std::cerr << "quenlark-publish: " << problem << "\n" << kUsage;
    return 2;
}

int failed(const std::string& sentence) {
    std::cerr << sentence << "\n";
    return 1;
}

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

std::optional<Arguments> parse(int argc, char** argv, const std::vector<std::string>& known) {
    Arguments args;
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (!word.starts_with("--")) {
            args.positional.push_back(word);
            continue;
        }
        if (std::find(known.begin(), known.end(), word) == known.end() || i + 1 >= argc)
            return std::nullopt;
        // The next word is taken as the value whatever it looks like, even if it starts with "--".
        // A repeated option keeps its last value.
        args.options[word] = argv[++i];
    }
    return args;
}

fs::path scratch_parent() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
}

int check(const Arguments& args) {
    if (args.positional.size() != 1 || !args.options.empty()) return usage("check takes ARCHIVE");
    auto report = check_archive(args.positional[0], scratch_parent());
    if (!report) return failed(report.error());
    std::cout << describe(*report);
    return 0;
}

bool names_keys_once(const Arguments& args) {
    // True when exactly one of the two is present; both together and neither are refused alike.
    return args.options.contains("--public-keys") != args.options.contains("--build");
}

// The release installer's keys; the command line has named them once (names_keys_once).
Result<std::vector<install::PublicKey>> release_keys(const Arguments& args) {
    // at() throws on a missing option and main does not catch it, so every caller has to pass
    // names_keys_once first.
    if (args.options.contains("--build")) return release_keys_of_build(args.options.at("--build"));
    return parse_release_keys(args.options.at("--public-keys"));
}

// The installer's check of ARCHIVE against the signature file SIGNATURE.
Result<void> check_pair(const Arguments& args, const std::string& archive,
                        const std::string& signature) {
    // The keys are loaded before the signature, so when both are bad the message is about the
    // keys.
    auto keys = release_keys(args);
    if (!keys) return fail(keys);
    auto text = platform::read_regular_file(signature);
    if (!text) return fail("Cannot read the signature " + signature + ".");
    return verify_release_signature(archive, *text, *keys);
}

// Needs --key to be present, which sign checks before calling.
Result<SecretKey> secret_key(const Arguments& args) {
    fs::path key_file = args.options.at("--key");
    auto text = platform::read_regular_file(key_file);
    if (!text) return fail("Cannot read the secret key file " + key_file.string() + ".");
    std::optional<fs::path> password_file;
    if (args.options.contains("--password-file"))
        password_file = args.options.at("--password-file");
    // The password is handed over as a callback, so nothing is read for it on this line. The
    // lambda refers to the local password_file and must not outlive this call.
    return read_secret_key(*text, [&] { return read_password(password_file); });
}

int sign(const Arguments& args) {
    if (args.positional.size() != 1 || !args.options.contains("--key") || !names_keys_once(args))
        return usage("sign takes ARCHIVE, --key, and --public-keys or --build");
    // The public keys come first, so a bad key list ends the command before the secret key file is
    // opened or a password is asked for.
    auto keys = release_keys(args);
    if (!keys) return failed(keys.error());
    auto key = secret_key(args);
    if (!key) return failed(key.error());
    fs::path archive = args.positional[0];
    // The suffix is added to the full name and replaces no extension: dist/a.zip gives
    // dist/a.zip.minisig.
    fs::path output = args.options.contains("--output") ? fs::path(args.options.at("--output"))
                                                        : fs::path(archive.string() + ".minisig");
    // Whole seconds since the epoch; the cast drops the fraction.
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    auto signature = make_signature(archive, *key, static_cast<std::uint64_t>(now.count()));
    if (!signature) return failed(signature.error());
    // The signature exists only in memory so far. A key can sign perfectly well and still not be
    // among the installer's keys, so the check has to pass before the output is touched. The
    // message prints the matching public line to show which key was used.
    auto verified = verify_release_signature(archive, *signature, *keys);
    if (!verified)
        return failed(verified.error() + " (this secret key's public key is " +
                      key->public_key_line() + "); nothing was written.");
    StagedFile staged(fs::absolute(output));
    auto written = staged.write(*signature);
    // Commit runs only after a complete write, and `written` then holds its result, so the one
    // test below reports whichever step failed first.
    if (written) written = staged.commit();
    if (!written) return failed(written.error());
    std::cout << "signed: " << output.string() << " (trusted comment names "
              << served_archive_name() << ", key " << key->public_key_line() << ")\n"
              << "verified with the release installer's keys\n";
    return 0;
}

int verify(const Arguments& args) {
    if (args.positional.size() != 2 || !names_keys_once(args))
        return usage("verify takes ARCHIVE SIGNATURE, and --public-keys or --build");
    // The same check that sign applies to its fresh signature, here with the signature read from a
    // file.
    auto verified = check_pair(args, args.positional[0], args.positional[1]);
    if (!verified) return failed(verified.error());
    std::cout << "verified with the release installer's keys\n";
    return 0;
}

int layout(const Arguments& args) {
    // Keys are optional here: no option at all is accepted, one key source is accepted, both
    // together are not.
    if (args.positional.size() != 3 || (!args.options.empty() && !names_keys_once(args)))
        return usage("layout takes ARCHIVE SIGNATURE OUTDIR, and --public-keys or --build at most");
    // With the release installer's keys, a pair that would fail its check is not laid out.
    if (!args.options.empty()) {
        // Has to run before lay_out_release, since the message promises that nothing was written.
        // Without key options this step is skipped and the pair is laid out without a check
        // against the installer's keys.
        auto verified = check_pair(args, args.positional[0], args.positional[1]);
        if (!verified) return failed(verified.error() + " Nothing was written.");
    }
    auto report = lay_out_release(args.positional[0], args.positional[1], args.positional[2]);
    if (!report) return failed(report.error() + " Nothing was written.");
    std::cout << *report;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Guards the read of argv[1] below, and parse() starts at the word after it.
    if (argc < 2) return usage("a command is needed");
    std::string command = argv[1];
    // Stays empty for check and for unknown commands, so any option given to them is refused by
    // parse(). An unknown command with an option is therefore reported as an option problem;
    // without one it reaches the last line.
    std::vector<std::string> known;
    if (command == "sign")
        known = {"--key", "--public-keys", "--build", "--password-file", "--output"};
    if (command == "verify" || command == "layout") known = {"--public-keys", "--build"};
    auto args = parse(argc, argv, known);
    if (!args) return usage("unknown option or an option without its value");
    if (command == "check") return check(*args);
    if (command == "sign") return sign(*args);
    if (command == "verify") return verify(*args);
    if (command == "layout") return layout(*args);
    return usage("unknown command " + command);
}

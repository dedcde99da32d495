/*
 * Runs the certificate script on a folder and returns the paths of the three files expected there.
 */
#include "download_server/test_certificates.h"

#include <cstdlib>

namespace quenlark::download_server {

Result<TestCertificates> make_test_certificates(const std::filesystem::path& directory) {
    std::string command =
        std::string("'") + QUENLARK_MAKE_TEST_CERTS + "' '" + directory.string() + "'";
    // A single quote in the path would end the shell's quoting early, so it is refused before
    // system() runs.
    if (directory.string().find('\'') != std::string::npos || std::system(command.c_str()) != 0)
        return fail("cannot make test certificates in " + directory.string());
    return TestCertificates{directory / "ca.pem", directory / "server.pem",
                            directory / "server.key"};
}

}  // namespace quenlark::download_server

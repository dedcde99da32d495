#pragma once
// A fresh test CA and server certificate, made with the openssl tool (make_test_certs.sh).

#include <filesystem>

#include "platform/result.h"

namespace quenlark::download_server {

struct TestCertificates {
    std::filesystem::path ca_certificate;
    std::filesystem::path server_certificate;
    std::filesystem::path server_key;
};

Result<TestCertificates> make_test_certificates(const std::filesystem::path& directory);

}  // namespace quenlark::download_server

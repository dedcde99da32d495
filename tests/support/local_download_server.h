#pragma once
// Starts the local download server (tools/download_server) for a test: HTTPS on 127.0.0.1
// with a test CA made once per test program, or plain HTTP.
//
//   auto server = start_download_server(scenario);           // trusted test CA
//   request.extra_ca_pem = read_file(test_certificates().ca_certificate);
//   ... "127.0.0.1:" + std::to_string(server->port()) ...
//   server->requests()                                         // what arrived, in order

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "download_server/download_server.h"
#include "download_server/test_certificates.h"
#include "support/read_file.h"

namespace quenlark::testing_support {

// Certificates under the test temporary directory, made on first use. `name` tells apart
// independent CAs (a second one is not trusted by a client given the first).
inline const download_server::TestCertificates& test_certificates(const std::string& name = "ca") {
    // Removed with the program's static objects, keys included.
    static struct Made {
        std::filesystem::path root = std::filesystem::path(::testing::TempDir()) /
                                     ("quenlark-certs-" + std::to_string(::getpid()));
        std::map<std::string, download_server::TestCertificates> sets;
        ~Made() {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    } made;
    if (auto found = made.sets.find(name); found != made.sets.end()) return found->second;
    auto certificates = download_server::make_test_certificates(made.root / name);
    if (!certificates) throw std::runtime_error(certificates.error());
    return made.sets.emplace(name, *certificates).first->second;
}

// HTTPS with the given certificates, or plain HTTP when `certificates` is null.
inline std::unique_ptr<download_server::DownloadServer> start_download_server(
    download_server::Scenario scenario,
    const download_server::TestCertificates* certificates = &test_certificates()) {
    download_server::ServerOptions options{std::move(scenario), {}, {}, {}, 0};
    if (certificates != nullptr) {
        options.certificate = certificates->server_certificate;
        options.private_key = certificates->server_key;
    }
    auto server = download_server::DownloadServer::start(std::move(options));
    if (!server) throw std::runtime_error(server.error());
    return std::move(*server);
}

}  // namespace quenlark::testing_support

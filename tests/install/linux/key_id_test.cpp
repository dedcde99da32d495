#include <gtest/gtest.h>

#include <fstream>

#include "install/signature/archive_signature.h"
#include "support/archive_signing.h"

namespace quenlark::install {
namespace {

// The log names a key as the publisher's own tool does, so the two can be compared by eye:
// minisign writes the id into the .pub file's comment. Several keys, so that an id with a
// leading zero digit or a byte order mistake shows.
TEST(KeyId, ReadsAsMinisignPrintsIt) {
    EXPECT_EQ(key_id_text({0x01, 0, 0, 0, 0, 0, 0, 0x0A}), "A00000000000001");
    EXPECT_EQ(key_id_text({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}), "123456789ABCDEF");
    for (int i = 0; i < 8; ++i) {
        const auto& key = testing_support::signing_key("key-id-" + std::to_string(i));
        std::ifstream pub(std::filesystem::path(key.secret_key).replace_extension(".pub"));
        std::string comment;
        std::getline(pub, comment);
        auto parsed = parse_public_key(key.public_line);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ("untrusted comment: minisign public key " + key_id_text(parsed->id), comment);
    }
}

}  // namespace
}  // namespace quenlark::install

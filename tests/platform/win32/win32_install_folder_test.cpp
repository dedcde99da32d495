// The install folder's access list as the system keeps it, read back by name.

#include <gtest/gtest.h>
#include <windows.h>
// The security headers need windows.h first.
#include <aclapi.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "link_fixture.h"
#include "platform/install_folder.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;
using quenlark::platform::path_text;
using quenlark::platform::prepare_install_folder;
using quenlark::testing_support::kOutside;
using quenlark::testing_support::link_fixture;
using quenlark::testing_support::listing;

namespace {

using Sid = std::vector<unsigned char>;

// The buffer starts at the largest SID size and is cut to the size reported, 12 bytes for the
// system account, so that SIDs can be compared byte by byte.
Sid well_known(WELL_KNOWN_SID_TYPE type) {
    Sid sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    EXPECT_TRUE(::CreateWellKnownSid(type, nullptr, sid.data(), &size));
    sid.resize(size);
    return sid;
}

Sid own_user() {
    HANDLE token = nullptr;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<unsigned char> buffer(1024);
    DWORD size = 0;
    EXPECT_TRUE(::GetTokenInformation(token, TokenUser, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &size));
    ::CloseHandle(token);
    // This pointer leads into buffer, so the SID is copied out before the buffer goes.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<unsigned char*>(sid);
    return Sid(bytes, bytes + ::GetLengthSid(sid));
}

struct AccessList {
    bool kept_by_system = true;  // false: the file system keeps no access lists (Wine)
    bool is_protected = false;
    std::vector<Sid> full_control;  // inherited by files and folders beneath
    int other_entries = 0;
};

AccessList read_back(const fs::path& dir) {
    // dacl points into the block that descriptor owns, so only descriptor is freed, after the SIDs
    // have been copied.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    EXPECT_EQ(::GetNamedSecurityInfoW(dir.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    AccessList list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    list.is_protected = (control & SE_DACL_PROTECTED) != 0;
    // A null list, which grants everyone access, yields no entries here, and the comparison with
    // the expected SIDs then fails.
    for (DWORD at = 0; dacl && at < dacl->AceCount; ++at) {
        void* entry = nullptr;
        ::GetAce(dacl, at, &entry);
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // The flags must match exactly: an entry inherited from the parent also carries
        // INHERITED_ACE and is counted among the others.
        if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            allowed->Header.AceFlags == (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) &&
            allowed->Mask == FILE_ALL_ACCESS) {
            auto* sid = reinterpret_cast<unsigned char*>(&allowed->SidStart);
            list.full_control.emplace_back(sid, sid + ::GetLengthSid(sid));
        } else {
            ++list.other_entries;
        }
    }
    ::LocalFree(descriptor);
    return list;
}

// Wine's ntdll exports this function; the one in Windows does not.
bool under_wine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

struct Row {
    const char* name;
    std::function<void(const fs::path& dir)> before;
};

TEST(InstallFolder, GetsAProtectedListOfTheUserTheSystemAndTheAdministrators) {
    // The name also serves as a folder name, so the cases do not meet in one folder.
    const Row rows[] = {
        {"made", [](const fs::path&) {}},
        {"existing, inheriting from the drive",
         [](const fs::path& dir) { ASSERT_TRUE(::CreateDirectoryW(dir.c_str(), nullptr)); }},
    };
    const std::vector<Sid> expected = {own_user(), well_known(WinLocalSystemSid),
                                       well_known(WinBuiltinAdministratorsSid)};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path dir = link_fixture() / "drive" / row.name / "Quenlark";
        // Only the parent is made, so in the first case prepare_install_folder has to create the
        // folder itself.
        fs::create_directories(dir.parent_path());
        row.before(dir);

        auto prepared = prepare_install_folder(dir);

        ASSERT_TRUE(prepared.ok()) << prepared.error();
        AccessList list = read_back(dir);
        // Skips only under Wine; on Windows a list without protection goes on to fail below. The
        // skip leaves the whole test, so later rows do not run.
        if (!list.is_protected && under_wine())
            GTEST_SKIP() << "this Wine keeps no access lists on its files";
        EXPECT_TRUE(list.is_protected);
        // Vectors compare in order, so the entries must stand as user, system, administrators.
        EXPECT_EQ(list.full_control, expected);
        EXPECT_EQ(list.other_entries, 0);
    }
}

TEST(InstallFolder, ALinkInItsPlaceIsRefusedAndItsTargetLeftAlone) {
    const fs::path link = link_fixture() / "folder-link";

    auto prepared = prepare_install_folder(link);

    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error(), path_text(link) + " is a link, which is not followed");
    // The refusal alone would not show that nothing was touched, so names and contents behind the
    // link are compared with those the fixture was made with.
    EXPECT_EQ(listing(link_fixture() / "outside"), kOutside);
}

}  // namespace

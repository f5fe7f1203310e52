/*
 * Checks loading of the web addresses, with defaults for what the settings file leaves out, and
 * the mail links built from them.
 */
#include "app/settings/web_addresses.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(WebAddresses, DefaultsLieUnderTheReservedExampleDomainAndFileOverrides) {
    test::TempDir dir;
    // The file does not exist yet, so this gives the pure defaults.
    WebAddresses defaults = loadWebAddresses(dir.file("web.ini"));
    for (const std::string& address : {defaults.siteAddress, defaults.productPageAddress,
                                       defaults.downloadPageAddress, defaults.supportMailAddress}) {
        EXPECT_NE(address.find("example.com"), std::string::npos) << address;
    }
    std::string file = dir.write("web.ini", "[Addresses]\nSite=https://a.example.org/\nSupport Mail=help@a.example.org\n");
    WebAddresses set = loadWebAddresses(file);
    EXPECT_EQ(set.siteAddress, "https://a.example.org/");
    EXPECT_EQ(set.supportMailAddress, "help@a.example.org");
    // The file does not set this key, so the default stays: each address is overridden separately.
    EXPECT_EQ(set.downloadPageAddress, defaults.downloadPageAddress);
    EXPECT_EQ(supportMailLink(set), "mailto:help@a.example.org");
}

TEST(WebAddresses, MailTextNamesTheSiteTwiceAndTheDownloadPageOnce) {
    WebAddresses a;
    a.siteAddress = "SITE";
    a.downloadPageAddress = "DOWNLOAD";
    // The whole link is compared, so a change to the wording or the escapes must be repeated here.
    // The capital placeholders show where each address is inserted.
    EXPECT_EQ(tellFriendMailAddress(a),
              "mailto:?subject=Invitation from Marrowfield - Quillmark&Body="
              "Hello!%0A%0DMarrowfield - Quillmark from SITE is a excellent PDF to Word converter!%0A%0D"
              "Learn more by visiting%0ASITE%0A%0DTo download it right now click here%0ADOWNLOAD"
              "%0A%0D[please type your text here]%0A%0D");
}

}  // namespace
}  // namespace quillmark

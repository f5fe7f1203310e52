/*
 * Loads the product's addresses from a profile file over built-in defaults and builds two mail
 * links from them. Both link functions work on the record they are given and read no file, so an
 * address replaced in the profile file reaches the links through that record.
 */
#include "app/settings/web_addresses.h"

#include "platform/profile_file.h"

namespace quillmark {

namespace {
constexpr const char* kAddressesSection = "Addresses";
}

WebAddresses loadWebAddresses(const std::string& file) {
    WebAddresses addresses;
    // The field still holds its built-in default when it is passed as the fallback, so the record
    // has to be default-constructed before the reads.
    auto read = [&](const char* key, std::string& field) {
        field = readProfileString(file, kAddressesSection, key, field);
    };
    read("Site", addresses.siteAddress);
    read("Product Page", addresses.productPageAddress);
    read("Download Page", addresses.downloadPageAddress);
    read("Support Mail", addresses.supportMailAddress);
    return addresses;
}

std::string tellFriendMailAddress(const WebAddresses& addresses) {
    // "%0A%0D" is the already-escaped line break of the mail body; the pieces are used as they stand.
    return "mailto:?subject=Invitation from Marrowfield - Quillmark&Body="
           "Hello!%0A%0DMarrowfield - Quillmark from " +
           addresses.siteAddress +
           " is a excellent PDF to Word converter!%0A%0DLearn more by visiting%0A" + addresses.siteAddress +
           "%0A%0DTo download it right now click here%0A" + addresses.downloadPageAddress +
           "%0A%0D[please type your text here]%0A%0D";
}

std::string supportMailLink(const WebAddresses& addresses) { return "mailto:" + addresses.supportMailAddress; }

}  // namespace quillmark

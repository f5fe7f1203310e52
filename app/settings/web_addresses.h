#pragma once
// The product's web and mail addresses, used by the Help commands and the about box. They are
// settings of the installation, read from "web.ini" in the program directory (section "Addresses"),
// so a distributor can point them at their own site; without that file the built-in defaults apply.

#include <string>

namespace quillmark {

struct WebAddresses {
    std::string siteAddress = "https://quillmark.example.com/";
    std::string productPageAddress = "https://quillmark.example.com/quillmark.html";
    std::string downloadPageAddress = "https://quillmark.example.com/download.html";
    std::string supportMailAddress = "support@quillmark.example.com";
};

// Keys "Site", "Product Page", "Download Page" and "Support Mail" of section "Addresses"; a missing
// file or key keeps the default.
WebAddresses loadWebAddresses(const std::string& file);

// The "mailto:" address of "Tell to Friend via E-mail": a new message recommending the program,
// with the site address twice and the download page once in its body.
std::string tellFriendMailAddress(const WebAddresses& addresses);

// "mailto:" followed by the support address, the target of the about box's support link.
std::string supportMailLink(const WebAddresses& addresses);

}  // namespace quillmark

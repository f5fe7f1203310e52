/*
 * Checks how command-line arguments become a path, a page range and passwords, and how that range
 * is fitted to a document. parseDocumentOptions sees only the arguments, so it throws CliError for
 * a malformed range, while pagesToVisit needs the page count to cut an end or reject a start. The
 * dump's JSON line writer and its hex and SHA-256 helpers are checked last.
 */
#include "cli/document_options.h"

#include <gtest/gtest.h>

#include "cli/json_line.h"
#include "tests/support/temp_dir.h"

namespace quillmark::cli {
namespace {

TEST(DocumentOptions, ParsesFilePagesAndPasswordFile) {
    test::TempDir dir;
    // Both kinds of line end are dropped, but the space inside the first line belongs to the
    // password.
    const std::string passwords = dir.write("p.txt", "own er\r\nus\xc3\xa9r\nignored\n");
    const DocumentOptions options = parseDocumentOptions({"--pages", "3-7", "a b.pdf", "--password-file", passwords});
    EXPECT_EQ(options.path, "a b.pdf");
    EXPECT_EQ(options.firstPage, 3);
    EXPECT_EQ(options.lastPage, 7);
    EXPECT_EQ(options.ownerPassword, "own er");
    EXPECT_EQ(options.userPassword, "us\xc3\xa9r");

    // A single number is a range of one page, so it sets both ends.
    const DocumentOptions single = parseDocumentOptions({"x.pdf", "--pages", "4"});
    EXPECT_EQ(single.firstPage, 4);
    EXPECT_EQ(single.lastPage, 4);

    const DocumentOptions ownerOnly = parseDocumentOptions({"x.pdf", "--password-file", dir.write("o.txt", "secret")});
    EXPECT_EQ(ownerOnly.ownerPassword, "secret");
    EXPECT_EQ(ownerOnly.userPassword, "");
}

TEST(DocumentOptions, RejectsBadArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--pages", "1-2"}, {"a.pdf", "--pages"}, {"a.pdf", "--pages", "0"}, {"a.pdf", "--pages", "2-1"},
        {"a.pdf", "--pages", "1-"}, {"a.pdf", "--pages", "-3"}, {"a.pdf", "--pages", "1-2x"}, {"a.pdf", "--zoom"},
        {"a.pdf", "b.pdf"}, {"a.pdf", "--password-file", "/nonexistent/passwords"},
    };
    for (const auto& arguments : cases) EXPECT_THROW(parseDocumentOptions(arguments), CliError) << arguments.size();
}

TEST(DocumentOptions, PagesToVisitCutsTheEndAndRejectsAStartBehindTheDocument) {
    // Options without a range stand for the whole document, here pages 1 to 5.
    DocumentOptions all;
    EXPECT_EQ(pagesToVisit(all, 5).first, 1);
    EXPECT_EQ(pagesToVisit(all, 5).last, 5);
    EXPECT_EQ(pagesToVisit(all, 0).last, 0);  // nothing to visit
    DocumentOptions range;
    range.firstPage = 2;
    range.lastPage = 9;
    EXPECT_EQ(pagesToVisit(range, 5).last, 5);
    EXPECT_THROW(pagesToVisit(range, 1), CliError);
}

TEST(JsonLine, EscapesTextAndKeepsFieldOrder) {
    JsonLine json;
    // The float 1.3f prints with nine significant digits, enough to read the same float back.
    json.number("kind", 1).text("text", "a\"b\\c\nd\x01\xc3\xa9").number("colour", 4294967295LL).real("v", 1.3f);
    EXPECT_EQ(json.line(), "{\"kind\":1,\"text\":\"a\\\"b\\\\c\\nd\\u0001\xc3\xa9\",\"colour\":4294967295,\"v\":1.29999995}\n");
    // The length is passed because the bytes start with a zero.
    EXPECT_EQ(hexBytes("\x00\xff\x10", 3), "00ff10");
    EXPECT_EQ(sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace quillmark::cli

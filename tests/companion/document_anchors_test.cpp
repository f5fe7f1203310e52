// Where links lead and where bookmarks lie: legal and unique bookmark names, addresses escaped as
// URIs (or refused), links to places on other pages of the record file, and the line a bookmark
// starts at.
#include <gtest/gtest.h>

#include <set>

#include "companion/document_anchors.h"
#include "tests/support/writer_pages.h"

namespace quillmark::companion {
namespace {

using test::addRecord;
using test::detailAt;

TEST(BookmarkNameTest, LegalNamesFromTitles) {
    const struct {
        std::string title, name;
    } cases[] = {
        {"Chapter Two", "Chapter_Two"},
        {"  2.1  Results!", "B_2_1_Results"},
        {"", "Bookmark"},
        {"\xe2\x80\x94 ?!", "Bookmark"},
        {"Caf\xc3\xa9 au lait", "Caf_au_lait"},
        {"A title far longer than the forty characters a bookmark may have", "A_title_far_longer_than_the_forty_charac"},
        {"Ends in a space at forty characters wow exactly", "Ends_in_a_space_at_forty_characters_wow"},
    };
    for (const auto& [title, name] : cases) {
        const std::string made = bookmarkName(title);
        EXPECT_EQ(made, name) << title;
        EXPECT_LE(made.size(), 40u);
    }
}

TEST(EscapedUriTest, AddressesBecomeValidUrisOrNothing) {
    const struct {
        std::string address, escaped;
    } cases[] = {
        {"https://example.com/a b?x=1&y=<2>\"q\"/\xc3\xa9", "https://example.com/a%20b?x=1&y=%3C2%3E%22q%22/%C3%A9"},
        {"https://example.com/path\\to{x}|^`", "https://example.com/path%5Cto%7Bx%7D%7C%5E%60"},
        {"HTTP://X.ORG/%41%zz%4", "HTTP://X.ORG/%41%25zz%254"},
        {"http://a.org/#one#two", "http://a.org/#one%23two"},
        {"  mailto:someone@example.org\n", "mailto:someone@example.org"},
        {"www.example.com/x", "http://www.example.com/x"},
        {"tel:+1-555-0100", "tel:+1-555-0100"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"relative/page.html", ""},
        {"", ""},
    };
    for (const auto& [address, escaped] : cases) EXPECT_EQ(escapedUri(address), escaped) << address;
}

WriterRecord linkRecord(LinkAction action, std::uint32_t source, std::uint32_t target, double top,
                        const std::string& uri = {}) {
    WriterRecord record = action == LinkAction::Uri ? test::uriLinkAt(0, 0, 0, 0, uri) : test::pageLink(source, target, top);
    return record;
}

// Three pages of the PDF's pages 5 to 7. Page 1 links to page 7 where the outline's "Results" lies
// (the same place), to page 6 (no entry at that place), to page 9 (beyond the range), and to an address;
// page 2 has an entry but no text; page 3 has two entries titled alike, three lines and a line above
// the page, where no bookmark goes.
TEST(DocumentAnchorsTest, LinksLeadToBookmarksAtTheirPlacesWithinTheRecordFile) {
    WriterPage first, second, third;
    addRecord(first, detailAt(72, 100, 12, 100, "Go to results"));
    addRecord(first, linkRecord(LinkAction::Page, 5, 7, 200));
    addRecord(first, linkRecord(LinkAction::Page, 5, 6, 50));
    addRecord(first, linkRecord(LinkAction::Page, 5, 9, -1));
    addRecord(first, linkRecord(LinkAction::Uri, 0, 0, -1, "https://a.org/x y"));
    addRecord(first, linkRecord(LinkAction::Uri, 0, 0, -1, "javascript:void(0)"));
    addRecord(second, test::outlineEntry("Results", 1, -1));
    addRecord(third, detailAt(72, -30, 12, 100, "A printer's slug above the page"));
    addRecord(third, detailAt(72, 150, 12, 100, "Above the place"));
    addRecord(third, detailAt(72, 240, 12, 100, "Results"));
    addRecord(third, detailAt(72, 300, 12, 100, "Below"));
    addRecord(third, test::outlineEntry("Results", 2, 200));
    addRecord(third, test::outlineEntry("Results", 2, -1));

    DocumentAnchors anchors;
    anchors.notePage(first);
    anchors.notePage(second);
    anchors.notePage(third);
    EXPECT_EQ(anchors.bookmarkCount(), 4u);  // three entries and the destination on page 2

    const PageAnchors one = anchors.pageAnchors(first, 1);
    ASSERT_EQ(one.links.size(), 5u);
    EXPECT_EQ(one.links[0].bookmark, "Results_2");  // the entry at that place on page 3
    EXPECT_EQ(one.links[1].bookmark, "Page2");
    EXPECT_TRUE(one.links[2].bookmark.empty() && one.links[2].uri.empty());
    EXPECT_EQ(one.links[3].uri, "https://a.org/x%20y");
    EXPECT_TRUE(one.links[4].bookmark.empty() && one.links[4].uri.empty());
    WriterTextSpan span;
    span.link = 3;
    EXPECT_EQ(one.linkOf(span), nullptr);
    span.link = 4;
    ASSERT_NE(one.linkOf(span), nullptr);
    EXPECT_EQ(one.linkOf(span)->uri, "https://a.org/x%20y");
    span.link = 9;
    EXPECT_EQ(one.linkOf(span), nullptr);
    EXPECT_TRUE(one.bookmarks.empty());

    const PageAnchors two = anchors.pageAnchors(second, 2);
    EXPECT_TRUE(two.bookmarks.empty());
    EXPECT_EQ(two.pageStartBookmarks, (std::vector<std::string>{"Results", "Page2"}));

    const PageAnchors three = anchors.pageAnchors(third, 3);
    const WriterTextLine& above = third.records[1].textDetail()->lines[0];
    const WriterTextLine& results = third.records[2].textDetail()->lines[0];
    EXPECT_EQ(three.bookmarksAt(above), (std::vector<std::string>{"Results_3"}));
    EXPECT_EQ(three.bookmarksAt(results), (std::vector<std::string>{"Results_2"}));
    // Each bookmark is handed out once, also to a copy of its line (blocks joined into one box).
    const WriterTextLine copy = above;
    EXPECT_TRUE(three.bookmarksAt(copy).empty());
    const PageAnchors again = anchors.pageAnchors(third, 3);
    EXPECT_EQ(again.bookmarksAt(copy), (std::vector<std::string>{"Results_3"}));
    EXPECT_TRUE(three.pageStartBookmarks.empty());
}

TEST(DocumentAnchorsTest, NamesStayUniqueAndWithinFortyCharacters) {
    WriterPage page;
    const std::string longTitle(60, 'x');
    for (int i = 0; i < 12; ++i) addRecord(page, test::outlineEntry(longTitle, 1, -1));
    DocumentAnchors anchors;
    anchors.notePage(page);
    const PageAnchors found = anchors.pageAnchors(page, 1);
    std::set<std::string> names(found.pageStartBookmarks.begin(), found.pageStartBookmarks.end());
    EXPECT_EQ(names.size(), 12u);
    for (const std::string& name : names) EXPECT_LE(name.size(), 40u) << name;
    EXPECT_TRUE(names.contains(std::string(40, 'x')));
    EXPECT_TRUE(names.contains(std::string(37, 'x') + "_12"));
}

}  // namespace
}  // namespace quillmark::companion

/*
 * Tests the two halves of a file's summary, each a list of text pieces with a format. The head
 * comes from file-system facts through readFileFacts and fileSummaryHead, and needs no valid PDF.
 * The body comes from readDocumentSummary and documentSummaryBody, tested first with hand-filled
 * facts and then with generated documents. Pieces are checked by position, so inserting or
 * reordering one breaks these tests as well as the layout.
 */
#include "summary/file_summary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "summary/file_fact_format.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::PdfBuilder;
using test::PdfPage;
using test::TempDir;

// The values straddle the points where a comma appears, such as 999 and 1000, and end with the
// largest 64-bit number, whose seven groups need the longest text.
TEST(FormatByteCount, GroupsDigitsByThreesFromTheRight) {
    const struct {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {976, "976"}, {12345, "12,345"},
        {999999, "999,999"}, {1000000, "1,000,000"}, {1234567890, "1,234,567,890"},
        {18446744073709551615ULL, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatByteCount(c.value), c.text) << c.value;
}

// Kilobytes are units of 1024 and the remainder is dropped: 2047 bytes give 1 KB, and 1,000,000 /
// 1024 = 976.56 gives 976 KB. The exact count in brackets keeps what the division loses.
TEST(FileSummary, SizeLineShowsTruncatedKilobytesAndGroupedBytes) {
    TempDir dir;
    const struct {
        std::size_t size;
        const char* line;
    } cases[] = {
        {0, "\tFile Size: 0 KB (0 Bytes)\n"},
        {999, "\tFile Size: 0 KB (999 Bytes)\n"},
        {2047, "\tFile Size: 1 KB (2,047 Bytes)\n"},
        {1000000, "\tFile Size: 976 KB (1,000,000 Bytes)\n"},
    };
    for (const auto& c : cases) {
        // The size in the name gives each case its own file in the shared directory.
        std::string path = dir.write("f" + std::to_string(c.size) + ".pdf", std::string(c.size, 'x'));
        std::vector<SummaryPiece> head = fileSummaryHead(readFileFacts(path));
        // This must stop the test on failure, since the next line indexes into the list.
        ASSERT_EQ(head.size(), 5u);
        EXPECT_EQ(head[2].text, c.line);
    }
}

TEST(FileSummary, HeadHasThePathHeadingsAndTimeInTheirFormats) {
    TempDir dir;
    std::string path = dir.write("a.pdf", "x");
    std::vector<SummaryPiece> head = fileSummaryHead(readFileFacts(path));
    ASSERT_EQ(head.size(), 5u);
    EXPECT_EQ(head[0].format, SummaryFormat::Title);
    EXPECT_EQ(head[0].text, path + "\n");
    EXPECT_EQ(head[1].format, SummaryFormat::FirstHeading);
    EXPECT_EQ(head[1].text, "Summary:\n");
    EXPECT_EQ(head[2].format, SummaryFormat::Plain);
    EXPECT_EQ(head[3].format, SummaryFormat::Plain);
    // "\tCreation Time: HH:MM:SS MM/DD/YYYY\n"
    ASSERT_EQ(head[3].text.size(), std::string("\tCreation Time: 00:00:00 01/01/2000\n").size()) << head[3].text;
    EXPECT_EQ(head[3].text.rfind("\tCreation Time: ", 0), 0u);
    // The file was created just now, so only the shape of the time can be checked. The label with
    // its tab and spaces takes indexes 0 to 15, the hour 16 and 17, and the first colon 18.
    EXPECT_EQ(head[3].text[17 + 1], ':');
    EXPECT_EQ(head[4].format, SummaryFormat::Heading);
    EXPECT_EQ(head[4].text, "PDF Description:\n");
}

// A missing file is no error here: the head is still built, with size 0 and a time that reads as
// "Unknown".
TEST(FileSummary, MissingFileReadsAsZeroSizeAndUnknownTime) {
    FileFacts facts = readFileFacts("/nonexistent/quillmark/none.pdf");
    EXPECT_EQ(facts.size, 0u);
    EXPECT_EQ(summaryCreationTime(facts.creationTime), "Unknown");
    EXPECT_EQ(fileSummaryHead(facts)[2].text, "\tFile Size: 0 KB (0 Bytes)\n");
}

TEST(FileSummary, CreationTimeIsTwentyFourHourMonthFirst) {
    // The time is written in the local zone, so without a fixed zone the expected hours would
    // depend on the machine. The tzset call makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(summaryCreationTime(std::time_t{1700000000}), "22:13:20 11/14/2023");
    // Zero is a real time and prints as the start of 1970, so it cannot also stand for an unknown
    // creation time.
    EXPECT_EQ(summaryCreationTime(std::time_t{0}), "00:00:00 01/01/1970");
}

// From 1.0 to 1.6 the Acrobat number is the minor version plus one, so 1.4 gives 5. The version is
// first reduced to one decimal, which is why 1.44 counts as 1.4. Anything outside that range gets
// the unknown text.
TEST(FileSummary, AcrobatSuffixFollowsTheOneDecimalVersion) {
    const struct {
        double version;
        const char* suffix;
    } cases[] = {
        {1.0, " (Acrobat 1.x) "}, {1.1, " (Acrobat 2.x) "}, {1.2, " (Acrobat 3.x) "}, {1.3, " (Acrobat 4.x) "},
        {1.4, " (Acrobat 5.x) "}, {1.5, " (Acrobat 6.x) "}, {1.6, " (Acrobat 7.x) "},
        {1.7, " (Unknown Acrobat Version) "}, {2.0, " (Unknown Acrobat Version) "},
        {0.0, " (Unknown Acrobat Version) "}, {1.44, " (Acrobat 5.x) "},
    };
    for (const auto& c : cases) EXPECT_EQ(acrobatVersionSuffix(c.version), c.suffix) << c.version;
}

// Page sizes are given in points of 1/72 inch and shown as pixels at 96 per inch: 420 * 96 / 72 =
// 560, and 595 * 96 / 72 = 793.33, shown as 793. The space before the first newline belongs to the
// Acrobat suffix, and the last line has no newline.
TEST(FileSummary, BodyTextOfAnUnrestrictedA5Document) {
    DocumentSummary facts;
    facts.valid = true;
    facts.pdfVersion = 1.4;
    facts.pageWidth = 420;
    facts.pageHeight = 595;
    facts.pageCount = 12;
    facts.canPrint = facts.canChange = facts.canCopy = facts.canAddNotes = true;
    std::vector<SummaryPiece> body = documentSummaryBody(facts);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0].format, SummaryFormat::Plain);
    EXPECT_EQ(body[0].text,
              "\tPDF Version: 1.4 (Acrobat 5.x) \n"
              "\tPage Size: 560 x 793 Pixel\n"
              "\tNumber of Pages: 12\n");
    EXPECT_EQ(body[1].format, SummaryFormat::Heading);
    EXPECT_EQ(body[1].text, "PDF Security:\n");
    EXPECT_EQ(body[2].format, SummaryFormat::Plain);
    EXPECT_EQ(body[2].text,
              "\tPrinting: Allowed\n"
              "\tDocument Assembly: Allowed\n"
              "\tContent Copying or Extraction: Allowed\n"
              "\tCommenting: Allowed");
}

// Real documents through the PDF core, without passwords.
class DocumentSummaryTest : public ::testing::Test {
protected:
    // Repeats the same page as often as asked and returns the path of the written file. The header
    // string sets the PDF version that the summary later reports.
    std::string writePdf(const std::string& name, const PdfPage& page, const std::string& header = "%PDF-1.7",
                         int pages = 1) {
        PdfBuilder pdf;
        pdf.setHeader(header);
        for (int i = 0; i < pages; ++i) pdf.addPage(page);
        std::string path = dir_.file(name);
        pdf.write(path);
        return path;
    }
    TempDir dir_;
};

// The second case turns the page by 90 degrees yet expects the same 560 x 793, so the size comes
// from the unrotated media box. Its twelve pages also show that the count is read from the
// document.
TEST_F(DocumentSummaryTest, VersionPageSizeAndCount) {
    PdfPage a5;
    a5.mediaBox = {0, 0, 420, 595};
    PdfPage rotated = a5;
    rotated.rotate = 90;
    const struct {
        const char* name;
        PdfPage page;
        const char* header;
        int pages;
        const char* text;
    } cases[] = {
        {"a5.pdf", a5, "%PDF-1.4", 1,
         "\tPDF Version: 1.4 (Acrobat 5.x) \n\tPage Size: 560 x 793 Pixel\n\tNumber of Pages: 1\n"},
        {"rotated.pdf", rotated, "%PDF-1.7", 12,
         "\tPDF Version: 1.7 (Unknown Acrobat Version) \n\tPage Size: 560 x 793 Pixel\n\tNumber of Pages: 12\n"},
    };
    for (const auto& c : cases) {
        DocumentSummary facts = readDocumentSummary(writePdf(c.name, c.page, c.header, c.pages));
        ASSERT_TRUE(facts.valid) << c.name;
        EXPECT_EQ(documentSummaryBody(facts)[0].text, c.text) << c.name;
    }
}

TEST_F(DocumentSummaryTest, PermissionsFollowThePermissionBits) {
    std::string plain = writePdf("plain.pdf", PdfPage{});
    std::string noPrint = dir_.file("noprint.pdf");
    // The user password is empty, so the file opens without one while its restrictions still
    // apply.
    ASSERT_TRUE(test::encryptPdf(plain, noPrint, "", "owner", 128, {"--print=none"}));

    DocumentSummary open = readDocumentSummary(plain);
    ASSERT_TRUE(open.valid);
    EXPECT_EQ(documentSummaryBody(open)[2].text,
              "\tPrinting: Allowed\n\tDocument Assembly: Allowed\n\tContent Copying or Extraction: Allowed\n"
              "\tCommenting: Allowed");

    DocumentSummary restricted = readDocumentSummary(noPrint);
    ASSERT_TRUE(restricted.valid);
    std::string security = documentSummaryBody(restricted)[2].text;
    // Printing is the first line, so the search is tied to position 0. The check after it shows
    // that withdrawing one permission leaves copying allowed.
    EXPECT_EQ(security.rfind("\tPrinting: Not Allowed\n", 0), 0u) << security;
    EXPECT_NE(security.find("\tContent Copying or Extraction: Allowed\n"), std::string::npos);
}

// A locked file, one that is no PDF and one that does not exist all give the same result, valid
// being false, so a caller cannot tell from it why a document did not open.
TEST_F(DocumentSummaryTest, UserPasswordOrGarbageDoesNotOpen) {
    std::string plain = writePdf("plain.pdf", PdfPage{});
    std::string locked = dir_.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, locked, "user", "owner"));
    EXPECT_FALSE(readDocumentSummary(locked).valid);
    EXPECT_FALSE(readDocumentSummary(dir_.write("text.pdf", "not a pdf at all")).valid);
    EXPECT_FALSE(readDocumentSummary(dir_.file("missing.pdf")).valid);
    // A named pipe is not opened at all (an open would wait for a writer for ever).
    ASSERT_EQ(mkfifo(dir_.file("pipe.pdf").c_str(), 0600), 0);
    EXPECT_FALSE(readDocumentSummary(dir_.file("pipe.pdf")).valid);
}

TEST_F(DocumentSummaryTest, DocumentWithoutPagesDoesNotFail) {
    PdfBuilder pdf;
    std::string path = dir_.file("empty.pdf");
    pdf.write(path);
    DocumentSummary facts = readDocumentSummary(path);
    // Refusing a document without pages and accepting it are both allowed. If it is accepted, the
    // page size must be 0 x 0, as there is no first page to measure.
    if (facts.valid) {
        EXPECT_EQ(facts.pageCount, 0);
        EXPECT_NE(documentSummaryBody(facts)[0].text.find("\tPage Size: 0 x 0 Pixel\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace quillmark

// The engine's entry points over generated PDF files: handle validation, page range, passwords,
// header version, repeatability and opening from memory.
#include "extract/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "extract/content_json.h"
#include "extract/engine_document.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::PdfBuilder;
using test::PdfPage;
using test::TempDir;

using PageHandle = ExtractedPage;

// Writes three pages that share one font object but differ in their text, \"Page 1\" to \"Page
// 3\", so that content from the wrong page can be told apart. Each also strokes a blue line.
// Returns the path of the written file.
std::string threePagePdf(const TempDir& dir, const std::string& name = "three.pdf") {
    PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int i = 1; i <= 3; ++i) {
        PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i) + ") Tj ET 0 0 1 RG 10 10 m 100 100 l S";
        pdf.addPage(page);
    }
    pdf.write(dir.file(name));
    return dir.file(name);
}

TEST(Engine, InvalidHandlesAreRefusedByEveryEntryPoint) {
    TempDir dir;
    std::string path = threePagePdf(dir);

    EXPECT_EQ(engineGetPageCount(nullptr), -1);
    EXPECT_EQ(engineExtractPage(nullptr, 1), nullptr);
    engineFreePage(nullptr);
    engineCloseDocument(nullptr);

    // A foreign object that was never returned by the engine, even with the right magic word.
    EngineDocument foreign;
    EXPECT_EQ(engineGetPageCount(&foreign), -1);
    EXPECT_EQ(engineExtractPage(&foreign, 1), nullptr);
    // The object lives on the stack, so closing it must not try to free it.
    engineCloseDocument(&foreign);

    // An open handle whose first word was overwritten, then restored and closed properly.
    EngineDocument* document = engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
    ASSERT_NE(document, nullptr);
    std::uint32_t saved = 0;
    // The first word is copied out and back with memcpy, which needs no knowledge of the type's
    // members. It has to be restored before the last close, or that close would be refused too and
    // the document would leak.
    std::memcpy(&saved, document, sizeof saved);
    std::uint32_t garbage = 0xDEADBEEF;
    std::memcpy(static_cast<void*>(document), &garbage, sizeof garbage);
    EXPECT_EQ(engineGetPageCount(document), -1);
    EXPECT_EQ(engineExtractPage(document, 1), nullptr);
    engineCloseDocument(document);  // refused: the handle stays open
    std::memcpy(static_cast<void*>(document), &saved, sizeof saved);
    // Still getting 3 pages proves that the refused close released nothing.
    EXPECT_EQ(engineGetPageCount(document), 3);
    engineCloseDocument(document);

    // A closed handle.
    EXPECT_EQ(engineGetPageCount(document), -1);
    EXPECT_EQ(engineExtractPage(document, 1), nullptr);
    engineCloseDocument(document);
}

TEST(Engine, PageNumbersOutsideTheDocumentGiveNull) {
    TempDir dir;
    EngineDocument* document = engineOpenDocument(threePagePdf(dir).c_str(), nullptr, nullptr, 72);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(engineGetPageCount(document), 3);
    // Pages count from 1, so 0 and 4 are the nearest numbers outside a three-page document.
    for (int page : {-1, 0, 4, 1000}) EXPECT_EQ(engineExtractPage(document, page), nullptr) << page;
    for (int page : {1, 3}) {
        // The handle frees the page at the end of each pass, before the document is closed below.
        PageHandle content(engineExtractPage(document, page));
        ASSERT_NE(content, nullptr) << page;
        EXPECT_EQ(content->pageNumber, page);
        EXPECT_EQ(content->pageCount, 3);
        EXPECT_EQ(content->resolution, 72);
        // At 72 dpi one device unit equals one PDF unit, so the page size appears unscaled.
        EXPECT_EQ(content->pageWidth, 612);
        EXPECT_EQ(content->pageHeight, 792);
    }
    engineCloseDocument(document);
}

TEST(Engine, OpenFailuresGiveNull) {
    TempDir dir;
    std::string notPdf = dir.write("not.pdf", "this is not a PDF file at all");
    // Null and empty paths, a missing file and a file that is no PDF all give the same null
    // result, so callers cannot tell the reasons apart by it.
    EXPECT_EQ(engineOpenDocument(nullptr, nullptr, nullptr, 72), nullptr);
    EXPECT_EQ(engineOpenDocument("", nullptr, nullptr, 72), nullptr);
    EXPECT_EQ(engineOpenDocument(dir.file("missing.pdf").c_str(), nullptr, nullptr, 72), nullptr);
    EXPECT_EQ(engineOpenDocument(notPdf.c_str(), nullptr, nullptr, 72), nullptr);
}

TEST(Engine, PasswordsFollowTheStandardSecurityHandler) {
    TempDir dir;
    std::string plain = threePagePdf(dir, "plain.pdf");
    // The helper takes the user password first and the owner password second, while the engine's
    // open functions take the owner first. Mind the order when adding cases.
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("empty-user.pdf"), "", "owner"));
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("user.pdf"), "user", "owner"));
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("user128.pdf"), "user", "owner", 128));
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("empty-user128.pdf"), "", "owner", 128));
    // qpdf stores the password of an AES-128 file in the PDF's 8-bit encoding: "Gr\xFC\xDFe".
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("latin128.pdf"), "Gr\xC3\xBC\xC3\x9F" "e", "owner", 128));
    // The literal is split before the \"e\" because a hex escape takes every hex digit that
    // follows: written together, \\x9F and e would be read as one escape.
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("utf8-256.pdf"), "Gr\xC3\xBC\xC3\x9F" "e", "owner", 256));
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("sasl-256.pdf"), "SaSLprep", "owner", 256));

    // A null password means none was given; the cases with empty strings show that these behave
    // the same. One correct password is enough, even beside a wrong one, as in \"wrong\" with
    // \"user\".
    struct Case {
        const char* file;
        const char* owner;
        const char* user;
        bool opens;
    } cases[] = {
        {"empty-user.pdf", nullptr, nullptr, true},
        {"empty-user.pdf", "", "", true},
        {"user.pdf", nullptr, nullptr, false},
        {"user.pdf", "", "", false},
        {"user.pdf", nullptr, "wrong", false},
        {"user.pdf", nullptr, "user", true},
        {"user.pdf", "owner", nullptr, true},
        {"user.pdf", "wrong", "user", true},
        {"user128.pdf", nullptr, "user", true},
        {"user128.pdf", "owner", "", true},
        // A file protected by an owner password alone opens whatever user password is given.
        {"empty-user.pdf", nullptr, "typed", true},
        {"empty-user.pdf", "wrong", "typed", true},
        {"empty-user128.pdf", nullptr, "typed", true},
        // A password typed in UTF-8 opens a file of either kind.
        {"latin128.pdf", nullptr, "Gr\xC3\xBC\xC3\x9F" "e", true},
        {"latin128.pdf", nullptr, "Gr\xC3\xBC\xC3\x9F" "e!", false},
        {"utf8-256.pdf", nullptr, "Gr\xC3\xBC\xC3\x9F" "e", true},
        // SASLprep, as PDF 2.0 verifies AES-256 passwords: U+00AA is "a", a soft hyphen nothing.
        {"sasl-256.pdf", nullptr, "S\xC2\xAASL\xC2\xADprep", true},
        {"sasl-256.pdf", nullptr, "S\xC2\xAASL-prep", false},
    };
    for (const Case& c : cases) {
        EngineDocument* document = engineOpenDocument(dir.file(c.file).c_str(), c.owner, c.user, 72);
        // Null passwords are replaced in the message, since streaming a null character pointer is
        // undefined.
        EXPECT_EQ(document != nullptr, c.opens) << c.file << " owner=" << (c.owner ? c.owner : "(none)")
                                                << " user=" << (c.user ? c.user : "(none)");
        if (document) {
            EXPECT_EQ(engineGetPageCount(document), 3);
            // Extracting a page shows that the content can be read, not just that the file opened.
            // The handle goes out of scope before the close below.
            PageHandle content(engineExtractPage(document, 2));
            EXPECT_NE(content, nullptr);
        }
        // Reached with null in the cases that must not open, which the close function accepts.
        engineCloseDocument(document);
    }
}

TEST(Engine, VersionComesFromTheHeaderOnly) {
    TempDir dir;
    // A file without a header line still opens and reports version 0.
    struct Case {
        std::string header;
        float version;
    } cases[] = {{"%PDF-1.3", 1.3f}, {"%PDF-1.7", 1.7f}, {"%PDF-2.0", 2.0f}, {"", 0.0f}};
    for (const Case& c : cases) {
        PdfBuilder pdf;
        pdf.setHeader(c.header);
        pdf.addPage(PdfPage{});
        pdf.write(dir.file("v.pdf"));
        EngineDocument* document = engineOpenDocument(dir.file("v.pdf").c_str(), nullptr, nullptr, 72);
        ASSERT_NE(document, nullptr) << c.header;
        PageHandle content(engineExtractPage(document, 1));
        ASSERT_NE(content, nullptr);
        // Exact comparison of floats works here because both sides are the single-precision value
        // nearest to the decimal number.
        EXPECT_EQ(content->pdfVersion, c.version) << c.header;
        // Released by hand, since the handle would otherwise live until the end of the pass, after
        // the document is closed.
        content.reset();
        engineCloseDocument(document);
    }
}

TEST(Engine, ReopeningGivesEqualContent) {
    TempDir dir;
    std::string path = threePagePdf(dir);
    std::string runs[2];
    // Each pass opens and closes its own document, so nothing cached in a document handle can make
    // the two runs agree.
    for (std::string& run : runs) {
        EngineDocument* document = engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
        ASSERT_NE(document, nullptr);
        for (int page = 1; page <= engineGetPageCount(document); ++page) {
            PageHandle content(engineExtractPage(document, page));
            ASSERT_NE(content, nullptr);
            // The JSON text is compared instead of the structures, which makes the comparison one
            // by value.
            run += pageContentJsonLines(*content);
        }
        engineCloseDocument(document);
    }
    // Without this check two empty runs would count as equal.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

// Everything the engine gives for a document: page count, header version and every page's content.
std::string documentContent(EngineDocument* document) {
    // The page count leads the text, so documents of different length differ even if their shared
    // pages agree. A page that cannot be extracted ends the text with a line naming it, which
    // shows up in the comparison.
    std::string text = "pages " + std::to_string(engineGetPageCount(document)) + "\n";
    for (int page = 1; page <= engineGetPageCount(document); ++page) {
        PageHandle content(engineExtractPage(document, page));
        if (!content) return text + "page " + std::to_string(page) + " not extracted\n";
        text += "version " + std::to_string(content->pdfVersion) + "\n" + pageContentJsonLines(*content);
    }
    return text;
}

TEST(Engine, FileInMemoryGivesWhatTheFileGives) {
    TempDir dir;
    std::string plain = test::readFile(threePagePdf(dir, "plain.pdf"));
    // Reads the plain file that the line above has just written, so the order of the two matters.
    ASSERT_TRUE(test::encryptPdf(dir.file("plain.pdf"), dir.file("user.pdf"), "user", "owner"));

    PdfBuilder pictures;
    pictures.setHeader("%PDF-1.4");
    test::PdfImageSpec image;
    image.width = 2;
    image.height = 2;
    // The length is given because the data holds zero bytes: built from the literal alone, the
    // string would end before the first zero and hold 1 byte instead of 12.
    image.data = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    PdfPage page;
    page.xObjects = {{"Im1", pictures.addImage(image)}};
    // The image is placed 100 by 80 units large at (50, 600). The second part clips to the square
    // from 10 to 210 and then fills from 0 to 300, so the clip really cuts the fill. Each part has
    // its own q and Q, so the clip does not reach the image.
    page.content = "q 100 0 0 80 50 600 cm /Im1 Do Q q 10 10 200 200 re W n 0 1 0 rg 0 0 300 300 re f Q";
    pictures.addPage(page);

    // The last cross-reference offset pointing nowhere: the core rebuilds the table by scanning.
    std::string damaged = plain;
    // The search runs from the end because the last entry is the one that counts.
    std::size_t offset = damaged.rfind("startxref\n");
    ASSERT_NE(offset, std::string::npos);
    // The keyword with its newline is 10 characters long, so offset + 10 is the first digit, and
    // the length runs up to the next newline. With the keyword at 1000 and that newline at 1014,
    // the 4 characters from 1010 are replaced by \"7\".
    damaged.replace(offset + 10, damaged.find('\n', offset + 10) - offset - 10, "7");

    struct Case {
        const char* name;
        std::string bytes;
        const char* user;
    } cases[] = {
        {"plain", plain, nullptr},
        {"pictures-and-clip", pictures.build(), nullptr},
        {"encrypted", test::readFile(dir.file("user.pdf")), "user"},
        {"damaged-xref", damaged, nullptr},
    };
    for (const Case& c : cases) {
        std::string path = dir.write(std::string(c.name) + ".pdf", c.bytes);
        EngineDocument* fromFile = engineOpenDocument(path.c_str(), nullptr, c.user, 72);
        ASSERT_NE(fromFile, nullptr) << c.name;
        // The file's own result is the expectation, so this test compares the two ways of opening
        // and does not check the content itself.
        std::string expected = documentContent(fromFile);
        engineCloseDocument(fromFile);

        // The bytes belong to the case and outlive the open document.
        EngineDocument* fromMemory = engineOpenDocumentFromMemory(c.bytes.data(), c.bytes.size(), nullptr, c.user, 72);
        ASSERT_NE(fromMemory, nullptr) << c.name;
        EXPECT_EQ(documentContent(fromMemory), expected) << c.name;
        engineCloseDocument(fromMemory);
    }
}

TEST(Engine, MemoryOpenFailuresGiveNull) {
    TempDir dir;
    std::string plain = test::readFile(threePagePdf(dir, "plain.pdf"));
    ASSERT_TRUE(test::encryptPdf(dir.file("plain.pdf"), dir.file("user.pdf"), "user", "owner"));
    std::string encrypted = test::readFile(dir.file("user.pdf"));
    const std::string notPdf = "this is not a PDF file at all";

    // A null pointer with a size and a valid pointer with size 0 are refused separately.
    EXPECT_EQ(engineOpenDocumentFromMemory(nullptr, 100, nullptr, nullptr, 72), nullptr);
    EXPECT_EQ(engineOpenDocumentFromMemory(plain.data(), 0, nullptr, nullptr, 72), nullptr);
    EXPECT_EQ(engineOpenDocumentFromMemory(notPdf.data(), notPdf.size(), nullptr, nullptr, 72), nullptr);
    EXPECT_EQ(engineOpenDocumentFromMemory(encrypted.data(), encrypted.size(), nullptr, "wrong", 72), nullptr);
    // A failed open leaves nothing behind: the next one works.
    EngineDocument* document = engineOpenDocumentFromMemory(plain.data(), plain.size(), nullptr, nullptr, 72);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(engineGetPageCount(document), 3);
    engineCloseDocument(document);
}

}  // namespace
}  // namespace quillmark

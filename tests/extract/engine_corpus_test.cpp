// Every PDF of the shared corpus opens with its passwords and yields every page, or (for files the
// core cannot read) fails cleanly. Run under the sanitizer build this also shows that no page of a
// real-world file crashes or leaks.
#include <gtest/gtest.h>

#include "extract/engine.h"
#include "tests/support/corpus.h"

namespace quillmark {
namespace {

TEST(EngineCorpus, EveryFileOpensAndExtractsEveryPageOrFailsCleanly) {
    if (!test::corpusDirectory()) GTEST_SKIP() << test::corpusMissingMessage();
    int opened = 0;
    for (const test::CorpusFile& file : test::corpusFiles()) {
        SCOPED_TRACE(file.name);
        const char* owner = file.ownerPassword ? file.ownerPassword->c_str() : nullptr;
        const char* user = file.userPassword ? file.userPassword->c_str() : nullptr;
        EngineDocument* document = engineOpenDocument(file.path.c_str(), owner, user, 72);
        if (file.pages < 0) {
            engineCloseDocument(document);  // may or may not open; it must not crash
            continue;
        }
        ASSERT_NE(document, nullptr);
        ++opened;
        ASSERT_EQ(engineGetPageCount(document), file.pages);
        for (int page = 1; page <= file.pages; ++page) {
            PageContent* content = engineExtractPage(document, page);
            ASSERT_NE(content, nullptr) << "page " << page;
            EXPECT_EQ(content->pageNumber, page);
            EXPECT_GT(content->pageWidth, 0) << "page " << page;
            EXPECT_GT(content->pageHeight, 0) << "page " << page;
            ASSERT_FALSE(content->items.empty()) << "page " << page;
            EXPECT_EQ(content->items[0].kind, kPageItemClip) << "page " << page;
            engineFreePage(content);
        }
        engineCloseDocument(document);

        // With the owner password alone (where it is known) the file opens as well.
        if (file.encryption != "none" && file.ownerPassword) {
            EngineDocument* asOwner = engineOpenDocument(file.path.c_str(), owner, nullptr, 72);
            EXPECT_NE(asOwner, nullptr) << "owner password";
            engineCloseDocument(asOwner);
        }
    }
    EXPECT_GT(opened, 0);
}

TEST(EngineCorpus, CjkTextExtractsThroughTheShippedCMaps) {
    auto corpus = test::corpusDirectory();
    if (!corpus) GTEST_SKIP() << test::corpusMissingMessage();
    // Non-embedded CID fonts without ToUnicode: Shift-JIS through 90ms-RKSJ-H, GBK through
    // GBKp-EUC-H, and Identity-H through the Adobe-Japan1 CID table.
    struct Case {
        const char* file;
        std::u16string expected;
    } cases[] = {{"noembed-sjis.pdf", u"\u3042\u3044\u3046"}, {"issue3521.pdf", u""}, {"noembed-identity.pdf", u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EngineDocument* document = engineOpenDocument((*corpus + "/" + c.file).c_str(), nullptr, nullptr, 72);
        ASSERT_NE(document, nullptr);
        PageContent* content = engineExtractPage(document, 1);
        ASSERT_NE(content, nullptr);
        std::u16string text;
        for (const PageItem& item : content->items) {
            if (const TextRun* run = item.text()) text += run->text;
        }
        engineFreePage(content);
        engineCloseDocument(document);
        bool cjk = false;
        for (char16_t unit : text) cjk = cjk || (unit >= 0x3040 && unit <= 0x9FFF);
        EXPECT_TRUE(cjk);
        if (!c.expected.empty()) {
            EXPECT_NE(text.find(c.expected), std::u16string::npos);
        }
    }
}

TEST(EngineCorpus, WrongPasswordsAreRefused) {
    if (!test::corpusDirectory()) GTEST_SKIP() << test::corpusMissingMessage();
    for (const test::CorpusFile& file : test::corpusFiles()) {
        if (file.pages < 0 || !file.userPassword || file.userPassword->empty()) continue;
        SCOPED_TRACE(file.name);
        EXPECT_EQ(engineOpenDocument(file.path.c_str(), nullptr, nullptr, 72), nullptr);
        EXPECT_EQ(engineOpenDocument(file.path.c_str(), "wrong", "wrong", 72), nullptr);
    }
}

}  // namespace
}  // namespace quillmark

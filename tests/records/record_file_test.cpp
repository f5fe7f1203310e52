/*
 * Pins down the page record file format byte by byte and checks that the reader gives back what
 * the writer wrote. Small builders make records with known fields, addRecord() puts them on a
 * page, and writtenBytes() sends the page chain through writeRecordFile() and returns the raw
 * file. Those bytes are compared with expectations put together by hand from little-endian words
 * and floats, so a mistake shared by writer and reader still shows. Many tests then hand the bytes
 * to RecordFileReader or readRecordFile(), from disk or memory, and check the fields. The last
 * tests use damaged, cut and absent files, which have to end in an error text.
 */
#include "records/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include <zlib.h>

#include "records/fixed_records.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using Bytes = std::string;

// Little-endian words, as a hand-written expectation reads.
Bytes words(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values) {
        // Shifting the value, rather than copying its memory, makes the result independent of the
        // host's byte order: 0x00123456 comes out as 56 34 12 00.
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
        out.push_back(static_cast<char>((v >> 16) & 0xFF));
        out.push_back(static_cast<char>((v >> 24) & 0xFF));
    }
    return out;
}

// The values that are not parameters are the ones textBody() spells out as words, so the two have
// to change together: width 100, height and font size 40, colour 0x00123456, and two flags that
// combine to 0x280.
WriterRecord textRecord(const std::string& text, std::int32_t x = 0, std::int32_t y = 0) {
    auto block = std::make_unique<WriterTextBlock>();
    block->x = x;
    block->y = y;
    block->width = 100;
    block->height = block->fontSize = 40;
    block->flags = kTextBold | kTextInTextBox;
    block->colour = 0x00123456;
    // The length counts bytes, not characters, and no terminator: "line\nbreak" gives 10.
    block->textLength = static_cast<std::int32_t>(text.size());
    block->text = text;
    WriterRecord record;
    record.kind = kWriterTextBlock;
    record.payload = std::move(block);
    return record;
}

// Builds a picture whose data is a 40-byte bitmap header followed by four bytes per pixel, so 2 by
// 2 pixels give 40 + 16 = 56 bytes. The record's own width and height are ten times the pixel
// counts, which keeps the two sizes apart in the expectations: 2 pixels wide is written as 20.
WriterRecord pictureRecord(std::int32_t x, std::int32_t y, std::int32_t pixelsWide, std::int32_t pixelsHigh) {
    auto picture = std::make_unique<WriterPicture>();
    picture->x = x;
    picture->y = y;
    picture->format = 3;
    picture->width = pixelsWide * 10;
    picture->height = pixelsHigh * 10;
    // Filling with zeros settles the header fields that are not set below; the expected headers
    // list them as zero words. The pixel product is formed in 32 bits before it is multiplied by
    // 4, which is ample for the pictures here, at most 3 by 3.
    picture->data.assign(40 + 4 * static_cast<std::size_t>(pixelsWide * pixelsHigh), 0);
    Bytes header = words({40, static_cast<std::uint32_t>(pixelsWide), static_cast<std::uint32_t>(pixelsHigh)});
    std::memcpy(picture->data.data(), header.data(), header.size());
    // These are the low bytes of two neighbouring 16-bit fields. Read as one little-endian word
    // they give 0x00200001, 1 in the low half and 32 in the high half, which is how the expected
    // headers write them.
    picture->data[12] = 1;   // planes
    picture->data[14] = 32;  // bits per pixel
    // Pixel bytes hold their own index, so data shifted by even one byte fails the comparison: a 1
    // by 1 picture ends in 40, 41, 42, 43. The largest picture here has 76 bytes, so the cast does
    // not wrap.
    for (std::size_t i = 40; i < picture->data.size(); ++i) picture->data[i] = static_cast<std::uint8_t>(i);
    picture->dataLength = static_cast<std::int32_t>(picture->data.size());
    WriterRecord record;
    record.kind = kWriterPicture;
    record.payload = std::move(picture);
    return record;
}

WriterRecord lineRecord(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, std::int32_t style) {
    auto line = std::make_unique<WriterLine>();
    line->x = x;
    line->y = y;
    line->dx = dx;
    line->dy = dy;
    // The fixed width 3 and colour 0xFF reappear as the fifth and sixth of the seven body words
    // that the tests expect for a line.
    line->lineWidth = 3;
    line->colour = 0x0000FF;
    line->style = style;
    WriterRecord record;
    record.kind = kWriterLine;
    record.payload = std::move(line);
    return record;
}

// Covers filled and empty lists in one record: the first face has ten PANOSE bytes and the second
// none, the first line has two spans and the second none. The fractions used, such as 12.5 and
// 100.25, are exact in binary, so values read back can be compared with plain equality.
WriterRecord detailRecord() {
    auto detail = std::make_unique<WriterTextDetail>();
    detail->angle = 90.0f;
    detail->flags = kDetailLinesJoined;
    detail->faces = {{"Times", FaceClass::Serif, {2, 2, 6, 3, 5, 4, 5, 2, 3, 4}}, {"Courier", FaceClass::Monospace, {}}};
    WriterTextLine line;
    line.x = 12.5f;
    line.baseline = 100.25f;
    line.width = 60.0f;
    // A span is given as face index, bold, italic, colour, size and text, and its link keeps the
    // default 0. The first is bold in face 0, the second italic in face 1 with one character of
    // three UTF-8 bytes, so its length word has to be 3.
    line.spans.push_back({0, 1, 0, 0x000000FF, 10.5f, "Bold "});
    line.spans.push_back({1, 0, 1, 0, 8.0f, "\xe4\xb8\xad"});
    detail->lines = {line, WriterTextLine{12.5f, 114.0f, 0.0f, {}}};
    WriterRecord record;
    record.kind = kWriterTextDetail;
    record.payload = std::move(detail);
    return record;
}

// A red square with a blue dashed outline, its last side a curve.
WriterRecord shapeRecord() {
    auto shape = std::make_unique<WriterShape>();
    shape->flags = kShapeFilled | kShapeEvenOdd | kShapeStroked;
    shape->fillColour = 0x0000FF;
    shape->fillOpacity = 0.5f;
    shape->strokeColour = 0xFF0000;
    shape->lineWidth = 2.5f;
    shape->cap = 1;
    shape->join = 2;
    shape->dash = {3.0f, 1.5f};
    shape->dashPhase = 0.5f;
    // The verbs have to use up the points exactly: Move takes one, Line one, Curve three and Close
    // none, 1 + 1 + 3 + 0 = 5. The reader refuses a shape where the two disagree, so a change to
    // one list needs a change to the other.
    shape->verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Curve, ShapeVerb::Close};
    shape->points = {{0, 0}, {10, 0}, {12, 5}, {8, 10}, {0, 10}};
    WriterRecord record;
    record.kind = kWriterShape;
    record.payload = std::move(shape);
    return record;
}

// The pixel size is fixed at 16 by 8 whatever the bytes are. The bytes are carried as given and
// need not form a real image, so a test can pass just 1, 2, 3, 4, 5.
WriterRecord encodedRecord(PictureEncoding encoding, std::vector<std::uint8_t> bytes) {
    auto picture = std::make_unique<WriterEncodedPicture>();
    picture->x = 10.5f;
    picture->y = 20.0f;
    picture->width = 300.0f;
    picture->height = 150.25f;
    picture->visibleLeft = 10.5f;
    picture->visibleTop = 40.0f;
    picture->visibleRight = 160.5f;
    picture->visibleBottom = 170.25f;
    picture->encoding = encoding;
    picture->pixelWidth = 16;
    picture->pixelHeight = 8;
    picture->bytes = std::move(bytes);
    WriterRecord record;
    record.kind = kWriterEncodedPicture;
    record.payload = std::move(picture);
    return record;
}

Bytes floatBytes(float value) {
    // Copying the memory keeps the bit pattern, where a cast would convert the number. 90.0f has
    // the bits 0x42B40000 and so becomes 00 00 B4 42.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return words({bits});
}

// Takes the record by value and moves it, since the payload is owned through a unique_ptr. The
// count is set again from the vector on each call, so a test that wants the two to disagree has to
// change recordCount after its last addRecord().
void addRecord(WriterPage& page, WriterRecord record) {
    page.records.push_back(std::move(record));
    page.recordCount = static_cast<std::int32_t>(page.records.size());
}

Bytes writtenBytes(const WriterPage* first) {
    test::TempDir dir;
    std::string path = dir.file("out.tmp");
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns Bytes. After a failed write the test goes on, and the
    // comparison of bytes is left to fail as well.
    EXPECT_TRUE(writeRecordFile(first, path));
    return test::readFile(path);
}

// A page's worth of text: enough text block and detail records to be packed.
void addTextRun(WriterPage& page, int blocks, const std::string& word) {
    // Every block adds two records, so 60 blocks add 120: counted from the start of the run, text
    // lies at the even places and detail at the odd ones. The number in the text makes the blocks
    // differ, so a test can tell one from another.
    for (int i = 0; i < blocks; ++i) {
        addRecord(page, textRecord(word + " line " + std::to_string(i) + " of the running text", 10, 20 * i));
        addRecord(page, detailRecord());
    }
}

Bytes deflated(const Bytes& bytes) {
    // compress2() takes the length as the room available and overwrites it with the size it used.
    // The buffer therefore starts at the worst-case bound and is cut down afterwards; without the
    // cut, zero bytes would trail the stream and be counted in the length word of packedRecord().
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uLong>(bytes.size()), 6),
              Z_OK);
    out.resize(length);
    return out;
}

// A packed record of the given head words around a stream.
Bytes packedRecord(std::uint32_t version, std::uint32_t count, std::uint32_t unpacked, const Bytes& stream) {
    // Version, count and unpacked size are written as given and not checked against the stream, so
    // the damaged-file cases can make false claims with them. Only the length word is worked out
    // here: 12 bytes for those three words plus the stream.
    return words({static_cast<std::uint32_t>(kRecordPacked), static_cast<std::uint32_t>(12 + stream.size()), version,
                  count, unpacked}) +
           stream;
}

// The expected text block body for textRecord(): 56 bytes with zeroed pointer words.
Bytes textBody(std::int32_t x, std::int32_t y, std::int32_t length) {
    // Of the fourteen words the text length is the thirteenth, at offset 48 of the body, and the
    // text itself follows at offset 56. Tests that pick single words out of a file count on these
    // two offsets.
    return words({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0x00123456, 0x280, 100, 40, 0, 40,
                  0x00080008, 0, 1, 0, static_cast<std::uint32_t>(length), 0});
}

// The descriptions the writer, the reader and dump-layout walk are as long as the blocks the file
// gives them: a word added to one without the size would run past its block.
TEST(RecordFileBytes, FixedDescriptionsFillTheirBlocksExactly) {
    // Only the page head and the three records with fixed fields are compared. The versioned
    // bodies have no such size; the second word of their record head gives their length instead.
    EXPECT_EQ(fixedSize<RecordPageHead>(), kRecordPageHeadSize);
    EXPECT_EQ(fixedSize<WriterTextBlock>(), kRecordTextBlockSize);
    EXPECT_EQ(fixedSize<WriterPicture>(), kRecordPictureSize);
    EXPECT_EQ(fixedSize<WriterLine>(), kRecordLineSize);
}

// A page without records is just its 24-byte head. The sixth word tells whether another page
// follows, so two default pages differ only there: 1 on the first, 0 on the last.
TEST(RecordFileBytes, FailedPagesAreBareHeadsWithTheNextWordOnAllButTheLast) {
    WriterPage first;
    first.next = std::make_unique<WriterPage>();
    // The bytes are listed one by one because a string literal would end at its first zero byte.
    // B0 09 is 0x09B0 = 2480, B4 0D is 3508 and 2C 01 is 300, the default width, height and dpi;
    // the record count after them is zero.
    Bytes expected = {
        '\xB0', '\x09', 0, 0, '\xB4', '\x0D', 0, 0, '\x2C', '\x01', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
        '\xB0', '\x09', 0, 0, '\xB4', '\x0D', 0, 0, '\x2C', '\x01', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(writtenBytes(&first), expected);
}

// Covers the kinds 2, 4, 1 and 0 in one page and checks that records are written in the order they
// were added, with nothing between them.
TEST(RecordFileBytes, TwelveItemPageHoldsPicturesLinesTextThenSixEmptyHeads) {
    WriterPage page;
    page.width = 2110;
    page.height = 2730;
    addRecord(page, pictureRecord(5, 6, 1, 1));
    addRecord(page, pictureRecord(7, 8, 1, 1));
    addRecord(page, lineRecord(1, 2, 30, 0, 0));
    addRecord(page, lineRecord(3, 4, 0, -40, 1));
    addRecord(page, lineRecord(-5, 6, 70, 80, 0));
    addRecord(page, textRecord("Hi", 10, 20));
    // A default record is of kind 0 and has no body, so it leaves only its head of two zero words.
    // Six of them make the twelve zeros at the end of the expectation.
    for (int i = 0; i < 6; ++i) addRecord(page, WriterRecord{});

    // The parentheses matter: Bytes(1, 40) is one character of value 40, while braces would make a
    // string of the two characters 1 and 40. The values are the indexes that pictureRecord()
    // stores from offset 40 on.
    Bytes pixel1 = Bytes(1, 40) + Bytes(1, 41) + Bytes(1, 42) + Bytes(1, 43);
    Bytes header1x1 = words({40, 1, 1, 0x00200001, 0, 0, 0, 0, 0, 0});
    // The six page words are followed by the records, which start with their kind and a second
    // word that is 0 for these kinds. Negative values are stored in two's complement, so -40 is
    // the word 0xFFFFFFD8.
    Bytes expected = words({2110, 2730, 300, 12, 0, 0}) +
                     words({2, 0}) + words({5, 6, 3, 10, 10, 44, 0}) + header1x1 + pixel1 +
                     words({2, 0}) + words({7, 8, 3, 10, 10, 44, 0}) + header1x1 + pixel1 +
                     words({4, 0}) + words({1, 2, 30, 0, 3, 0xFF, 0}) +
                     words({4, 0}) + words({3, 4, 0, static_cast<std::uint32_t>(-40), 3, 0xFF, 1}) +
                     words({4, 0}) + words({static_cast<std::uint32_t>(-5), 6, 70, 80, 3, 0xFF, 0}) +
                     words({1, 0}) + textBody(10, 20, 2) + "Hi" +
                     words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes actual = writtenBytes(&page);
    // The sum names the parts: 24 for the page head, 12 record heads of 8, two pictures of 28
    // fixed bytes and 44 of data, three lines of 28, and a text block of 56 plus 2 characters.
    // That is 406 bytes.
    EXPECT_EQ(actual.size(), 24u + 12 * 8 + 2 * (28 + 44) + 3 * 28 + 56 + 2);
    EXPECT_EQ(actual, expected);
}

// The escape \xE9 is one byte, so the text is five bytes long and the file 24 + 8 + 56 + 5 = 93. A
// terminator or padding after the text would make it longer and fail the comparison.
TEST(RecordFileBytes, FiveCharacterTextBlockIsFollowedByExactlyFiveBytes) {
    WriterPage page;
    addRecord(page, textRecord("H\xE9llo"));
    Bytes expected = words({2480, 3508, 300, 1, 0, 0}) + words({1, 0}) + textBody(0, 0, 5) + "H\xE9llo";
    EXPECT_EQ(writtenBytes(&page), expected);
}

TEST(RecordFileBytes, TwoByTwoPictureHasDataLength56) {
    WriterPage page;
    addRecord(page, pictureRecord(100, 200, 2, 2));
    Bytes actual = writtenBytes(&page);
    // Fatal on purpose: the offsets below would run past a shorter string. The fixed picture words
    // start at 24 + 8 = 32, the data at 32 + 28 = 60 and the pixels at 60 + 40 = 100.
    ASSERT_EQ(actual.size(), 24u + 8 + 28 + 56);
    EXPECT_EQ(actual.substr(32, 28), words({100, 200, 3, 20, 20, 56, 0}));
    EXPECT_EQ(actual.substr(60, 40), words({40, 2, 2, 0x00200001, 0, 0, 0, 0, 0, 0}));
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<std::uint8_t>(actual[100 + i]), 40 + i);
}

TEST(RecordFileBytes, RecordsWithoutPayloadGetTheDefaultPayload) {
    WriterPage page;
    // Only the kind is set and no payload is attached, so the writer has to supply default field
    // values. The expectation shows those that are not zero: font size 48, the words 0x00080008
    // and 1 in a text block, format 1 in a picture, width 1 in a line. Kinds 3 and 0 consist of a
    // head alone.
    for (std::int32_t kind : {1, 2, 4, 3, 0}) {
        WriterRecord record;
        record.kind = kind;
        addRecord(page, std::move(record));
    }
    Bytes expected = words({2480, 3508, 300, 5, 0, 0}) +
                     words({1, 0}) + words({0, 0, 0, 0, 0, 0, 0, 48, 0x00080008, 0, 1, 0, 0, 0}) +
                     words({2, 0}) + words({0, 0, 1, 0, 0, 0, 0}) +
                     words({4, 0}) + words({0, 0, 0, 0, 1, 0, 0}) +
                     words({3, 0}) + words({0, 0});
    EXPECT_EQ(writtenBytes(&page), expected);
}

// Counts that disagree with what the model holds must never make the file lie about its own
// layout: the words written always describe the bytes that follow.
TEST(RecordFileBytes, LengthWordsAlwaysDescribeTheBytesThatFollow) {
    WriterPage page;
    addRecord(page, textRecord("abc"));
    page.records[0].textBlock()->textLength = 10;           // longer than the text held
    addRecord(page, pictureRecord(0, 0, 1, 1));
    page.records[1].picture()->dataLength = -3;             // negative
    WriterRecord odd;
    odd.kind = 9;                                           // a kind no builder produces
    addRecord(page, std::move(odd));
    page.recordCount = 7;                                   // more than the array holds

    Bytes actual = writtenBytes(&page);
    // The record count comes from the three records held, not from the 7 claimed.
    EXPECT_EQ(actual.substr(0, 24), words({2480, 3508, 300, 3, 0, 0}));
    // The text body starts at 24 + 8 = 32 and its length word lies 48 bytes on. The word is cut
    // from the 10 claimed to the 3 bytes the text really has, and "abc" stands right behind the
    // 56-byte body.
    EXPECT_EQ(actual.substr(32 + 48, 4), words({3}));
    EXPECT_EQ(actual.substr(32 + 56, 3), "abc");
    // The text record's body ends 59 bytes after offset 32, then come the picture's 8-byte head
    // and its length word at offset 20 of the body. The negative length is written as 0, with no
    // data after it.
    EXPECT_EQ(actual.substr(32 + 59 + 8 + 20, 4), words({0}));
    // The unknown kind 9 is not passed on: the record becomes an empty head of two zeros, which
    // the reader accepts.
    EXPECT_EQ(actual.substr(actual.size() - 8), words({0, 0}));
    std::string error;
    test::TempDir dir;
    std::string path = dir.write("x.tmp", actual);
    EXPECT_NE(readRecordFile(path, &error), nullptr) << error;
}

// Three pages go out once through open(), one writePage() per page and close(), and once through
// writeRecordFile(), which follows the chain itself. Both files have to be equal to the last byte.
TEST(RecordFileWriterTest, StreamingPageByPageGivesTheSameBytesAsTheWholeChain) {
    WriterPage first;
    addRecord(first, textRecord("one"));
    first.next = std::make_unique<WriterPage>();
    first.next->width = 100;
    addRecord(*first.next, lineRecord(1, 1, 2, 2, 1));
    first.next->next = std::make_unique<WriterPage>();
    addRecord(*first.next->next, pictureRecord(0, 0, 3, 1));

    test::TempDir dir;
    RecordFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("streamed.tmp")));
    int pages = 0;
    // The counter runs along with the pages so that the third one, with index 2, is announced as
    // the last. Passing true too early would put 0 in the next word of a page that has a
    // successor.
    for (const WriterPage* page = &first; page; page = page->next.get(), ++pages) {
        // The page's own link is ignored: only isLastPage decides.
        EXPECT_TRUE(writer.writePage(*page, pages == 2));
    }
    EXPECT_TRUE(writer.close());
    // After close() the writer accepts no more pages and says so by its return value.
    EXPECT_FALSE(writer.writePage(first, true));
    EXPECT_EQ(test::readFile(dir.file("streamed.tmp")), writtenBytes(&first));
}

TEST(RecordFileWriterTest, UncreatableFileIsReported) {
    WriterPage page;
    EXPECT_FALSE(writeRecordFile(&page, "/nonexistent-folder/x.tmp"));
    RecordFileWriter writer;
    EXPECT_FALSE(writer.open("/nonexistent-folder/x.tmp"));
    // A failed open() leaves the writer without a file, so writing a page has to fail too.
    EXPECT_FALSE(writer.writePage(page, true));
}

// Reads a chain of two pages one at a time. The reader is finished only after the page whose head
// announces no successor, not as soon as the first page has been read.
TEST(RecordFileReaderTest, ReadsBackEveryFieldPageByPage) {
    WriterPage first;
    first.width = 1234;
    first.height = 567;
    addRecord(first, pictureRecord(5, 6, 2, 2));
    addRecord(first, lineRecord(-1, 2, -3, 4, 1));
    addRecord(first, textRecord("line\nbreak", 7, 8));
    addRecord(first, WriterRecord{});
    first.next = std::make_unique<WriterPage>();

    test::TempDir dir;
    ASSERT_TRUE(writeRecordFile(&first, dir.file("r.tmp")));
    RecordFileReader reader;
    ASSERT_TRUE(reader.open(dir.file("r.tmp")));
    std::unique_ptr<WriterPage> page = reader.readPage();
    ASSERT_NE(page, nullptr) << reader.error();
    EXPECT_FALSE(reader.finished());
    EXPECT_EQ(page->width, 1234);
    EXPECT_EQ(page->height, 567);
    EXPECT_EQ(page->dpi, 300);
    ASSERT_EQ(page->recordCount, 4);
    ASSERT_EQ(page->records.size(), 4u);

    const WriterPicture* picture = page->records[0].picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->x, 5);
    EXPECT_EQ(picture->format, 3);
    EXPECT_EQ(picture->width, 20);
    // Compares the whole data, header and pixels, with the picture still held by the page that was
    // written.
    EXPECT_EQ(picture->data, first.records[0].picture()->data);

    const WriterLine* line = page->records[1].line();
    ASSERT_NE(line, nullptr);
    // std::tie compares all fields in one check, in the order of the tuple on the right. The
    // colour is unsigned, hence the suffix on 0xFFu.
    EXPECT_EQ(std::tie(line->x, line->y, line->dx, line->dy, line->lineWidth, line->colour, line->style),
              std::make_tuple(-1, 2, -3, 4, 3, 0xFFu, 1));

    const WriterTextBlock* block = page->records[2].textBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::tie(block->x, block->y, block->colour, block->flags, block->width, block->height,
                       block->fontSize, block->reserved32, block->reserved40, block->textLength),
              std::make_tuple(7, 8, 0x00123456u, 0x280u, 100, 40, 40, 0x00080008u, 1, 10));
    EXPECT_EQ(block->text, "line\nbreak");
    // An empty record is kept as a record of its own, so later indexes stay the same as on the
    // page that was written.
    EXPECT_EQ(page->records[3].kind, kWriterEmpty);

    std::unique_ptr<WriterPage> second = reader.readPage();
    ASSERT_NE(second, nullptr) << reader.error();
    EXPECT_EQ(second->width, 2480);
    EXPECT_EQ(second->recordCount, 0);
    EXPECT_TRUE(reader.finished());
    // readPage() returns null both at the proper end and on damage. What tells them apart is
    // error(), which stays empty here, and the extra call does not raise the page count.
    EXPECT_EQ(reader.readPage(), nullptr);
    EXPECT_EQ(reader.error(), "");
    EXPECT_EQ(reader.pagesRead(), 2);
}

// With skipping on, a picture keeps its length word but not its data. The text record after it can
// only be read if the reader still steps over exactly the 40 + 3 * 3 * 4 = 76 bytes, and this is
// tried from a file and from memory.
TEST(RecordFileReaderTest, SkippingPictureDataKeepsEverythingElse) {
    WriterPage page;
    addRecord(page, pictureRecord(5, 6, 3, 3));
    addRecord(page, textRecord("after"));
    Bytes bytes = writtenBytes(&page);
    for (bool fromMemory : {false, true}) {
        test::TempDir dir;
        std::string path = dir.write("p.tmp", bytes);
        RecordFileReader reader;
        reader.setSkipPictureData(true);
        ASSERT_TRUE(fromMemory ? reader.openMemory(bytes.data(), bytes.size()) : reader.open(path));
        std::unique_ptr<WriterPage> read = reader.readPage();
        ASSERT_NE(read, nullptr) << reader.error();
        EXPECT_TRUE(reader.finished());
        EXPECT_EQ(read->records[0].picture()->dataLength, 76);
        EXPECT_TRUE(read->records[0].picture()->data.empty());
        EXPECT_EQ(read->records[1].textBlock()->text, "after");
    }
    // A skipped length beyond the file is still refused.
    Bytes cut = bytes.substr(0, 24 + 8 + 28 + 10);
    RecordFileReader reader;
    reader.setSkipPictureData(true);
    ASSERT_TRUE(reader.openMemory(cut.data(), cut.size()));
    EXPECT_EQ(reader.readPage(), nullptr);
    EXPECT_NE(reader.error().find("claims 76 data bytes, the file holds 10 more"), std::string::npos) << reader.error();
}

// Fixes the layout of version 3 and shows that bodies of versions 1 and 2 can still be read. The
// three differ in two places: version 2 brought the PANOSE bytes of a face, version 3 the link of
// a span.
TEST(RecordFileBytes, TextDetailIsALengthPrefixedVersionedBody) {
    WriterPage page;
    addRecord(page, textRecord("Bold"));
    addRecord(page, detailRecord());
    const Bytes panose("\x02\x02\x06\x03\x05\x04\x05\x02\x03\x04", 10);
    // Only the first span gets a link, so the expected bytes hold both a link of 1 and the default
    // 0.
    page.records[1].textDetail()->lines[0].spans[0].link = 1;
    // Version 3 gives each span the link it lies in; older versions have none.
    const auto linesOf = [](bool links) {
        return words({2}) + floatBytes(12.5f) + floatBytes(100.25f) + floatBytes(60.0f) + words({2}) +
               Bytes("\x00\x00\x01\x00", 4) + words({0xFF}) + floatBytes(10.5f) + words({5}) + "Bold " +
               (links ? Bytes("\x01\x00", 2) : Bytes()) + Bytes("\x01\x00\x00\x01", 4) + words({0}) +
               floatBytes(8.0f) + words({3}) + "\xe4\xb8\xad" + (links ? Bytes("\x00\x00", 2) : Bytes()) +
               floatBytes(12.5f) + floatBytes(114.0f) + floatBytes(0.0f) + words({0});
    };
    const Bytes lines = linesOf(false);
    // A face is a counted name, one byte for its class and a counted list of PANOSE bytes. For
    // Courier that count is 0, but the word is still there.
    const Bytes body = words({3}) + floatBytes(90.0f) + words({kDetailLinesJoined}) +  // version, angle, flags
                       words({2}) + words({5}) + "Times" + "\x01" + words({10}) + panose +   // faces
                       words({7}) + "Courier" + "\x03" + words({0}) + linesOf(true);
    // Puts a detail body behind the same page head and text record each time, so the three
    // versions differ only in the body. Here the second word of the record head is the body's
    // length, unlike the 0 that text blocks, pictures and lines have.
    const auto fileOf = [](const Bytes& detailBody) {
        return words({2480, 3508, 300, 2, 0, 0}) + words({1, 0}) + textBody(0, 0, 4) + "Bold" +
               words({5, static_cast<std::uint32_t>(detailBody.size())}) + detailBody;
    };
    const Bytes expected = fileOf(body);
    EXPECT_EQ(writtenBytes(&page), expected);

    // And back: every field of the detail.
    test::TempDir dir;
    std::string error;
    const auto read = readRecordFile(dir.write("detail.rec", expected), &error);
    ASSERT_NE(read, nullptr) << error;
    ASSERT_EQ(read->records.size(), 2u);
    const WriterTextDetail* detail = read->records[1].textDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->angle, 90.0f);
    EXPECT_EQ(detail->flags, kDetailLinesJoined);
    ASSERT_EQ(detail->faces.size(), 2u);
    EXPECT_EQ(detail->faces[0].panose, (std::vector<std::uint8_t>{2, 2, 6, 3, 5, 4, 5, 2, 3, 4}));
    EXPECT_EQ(detail->faces[1].family, "Courier");
    EXPECT_EQ(detail->faces[1].faceClass, FaceClass::Monospace);
    EXPECT_TRUE(detail->faces[1].panose.empty());
    ASSERT_EQ(detail->lines.size(), 2u);
    EXPECT_EQ(detail->lines[0].baseline, 100.25f);
    ASSERT_EQ(detail->lines[0].spans.size(), 2u);
    EXPECT_EQ(detail->lines[0].spans[0].bold, 1);
    EXPECT_EQ(detail->lines[0].spans[0].colour, 0xFFu);
    EXPECT_EQ(detail->lines[0].spans[1].face, 1);
    EXPECT_EQ(detail->lines[0].spans[1].italic, 1);
    EXPECT_EQ(detail->lines[0].spans[1].size, 8.0f);
    EXPECT_EQ(detail->lines[0].spans[1].text, "\xe4\xb8\xad");
    EXPECT_EQ(detail->lines[0].spans[0].link, 1);
    EXPECT_EQ(detail->lines[0].spans[1].link, 0);
    EXPECT_TRUE(detail->lines[1].spans.empty());

    // A body of version 2, whose spans lie in no link, still reads.
    const Bytes second = words({2}) + floatBytes(90.0f) + words({kDetailLinesJoined}) + words({2}) + words({5}) +
                         "Times" + "\x01" + words({10}) + panose + words({7}) + "Courier" + "\x03" + words({0}) + lines;
    const auto previous = readRecordFile(dir.write("previous.rec", fileOf(second)), &error);
    ASSERT_NE(previous, nullptr) << error;
    const WriterTextDetail* previousDetail = previous->records[1].textDetail();
    ASSERT_NE(previousDetail, nullptr);
    EXPECT_EQ(previousDetail->faces[0].panose, detail->faces[0].panose);
    ASSERT_EQ(previousDetail->lines[0].spans.size(), 2u);
    EXPECT_EQ(previousDetail->lines[0].spans[0].text, "Bold ");
    EXPECT_EQ(previousDetail->lines[0].spans[0].link, 0);

    // A body of version 1, whose faces have no PANOSE, still reads.
    const Bytes first = words({1}) + floatBytes(90.0f) + words({kDetailLinesJoined}) + words({2}) + words({5}) +
                        "Times" + "\x01" + words({7}) + "Courier" + "\x03" + lines;
    const auto older = readRecordFile(dir.write("older.rec", fileOf(first)), &error);
    ASSERT_NE(older, nullptr) << error;
    const WriterTextDetail* olderDetail = older->records[1].textDetail();
    ASSERT_NE(olderDetail, nullptr);
    ASSERT_EQ(olderDetail->faces.size(), 2u);
    EXPECT_EQ(olderDetail->faces[1].family, "Courier");
    EXPECT_TRUE(olderDetail->faces[0].panose.empty());
    ASSERT_EQ(olderDetail->lines.size(), 2u);
    EXPECT_EQ(olderDetail->lines[0].spans[1].text, "\xe4\xb8\xad");
}

// Text with roles from a structure tree is written as version 4: each span names its role, and
// the roles follow the lines. Text without roles stays version 3, as the test above shows.
TEST(RecordFileBytes, TextDetailWithRolesIsVersionFourAndReadsBack) {
    WriterPage page;
    addRecord(page, textRecord("Bold"));
    addRecord(page, detailRecord());
    WriterTextDetail& written = *page.records[1].textDetail();
    WriterTextRole heading;
    heading.kind = TextRoleKind::Heading;
    heading.headingLevel = 2;
    heading.element = 7;
    WriterTextRole cell;
    cell.kind = TextRoleKind::TableCell;
    // Four different bytes show the byte order, as this has to come out as 04 03 02 01. The column
    // 0x0102 does the same for a 16-bit field.
    cell.element = 0x01020304;
    cell.list = 5;
    cell.listDepth = 2;
    cell.table = 9;
    cell.row = 3;
    cell.column = 0x0102;
    cell.headerCell = 1;
    written.roles = {heading, cell};
    // Spans name roles by a number that counts from 1, so 2 means the second role, the cell, and 1
    // the heading. Naming them in reverse order shows a mix-up that equal orders would hide.
    written.lines[0].spans[0].role = 2;
    written.lines[0].spans[1].role = 1;

    const Bytes bytes = writtenBytes(&page);
    // The detail's body follows the page head (24), the text record's head and body (8 + 56 + 4)
    // and its own head (8): its version, then after the lines the two roles.
    ASSERT_GT(bytes.size(), 100u + 42u);
    EXPECT_EQ(bytes.substr(100, 4), words({4}));
    // After a count, a role takes 20 bytes: kind, heading level, element, list, list depth, table,
    // row, column and the header cell flag. Row and column are 16 bits wide; element, list and
    // table are full words. The heading leaves everything after its element at zero.
    const Bytes roles = words({2}) + Bytes("\x03\x02", 2) + words({7, 0}) + Bytes(1, '\0') + words({0}) + Bytes(5, '\0') +
                        Bytes("\x06\x00", 2) + words({0x01020304, 5}) + "\x02" + words({9}) +
                        Bytes("\x03\x00\x02\x01\x01", 5);
    // The roles are the last part of the last record, so they can be compared from the end of the
    // file without working out how long the lines are.
    EXPECT_EQ(bytes.substr(bytes.size() - roles.size()), roles);

    test::TempDir dir;
    std::string error;
    const auto read = readRecordFile(dir.write("roles.rec", bytes), &error);
    ASSERT_NE(read, nullptr) << error;
    const WriterTextDetail* detail = read->records[1].textDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->roles, written.roles);
    ASSERT_EQ(detail->lines[0].spans.size(), 2u);
    EXPECT_EQ(detail->lines[0].spans[0].role, 2);
    EXPECT_EQ(detail->lines[0].spans[1].role, 1);
    EXPECT_EQ(detail->lines[0].spans[0].text, "Bold ");
    EXPECT_EQ(detail->lines[0].spans[1].link, 0);
}

TEST(RecordFileBytes, ShapeIsALengthPrefixedVersionedBody) {
    WriterPage page;
    addRecord(page, shapeRecord());
    // The order is version, flags, fill colour and opacity, stroke colour and opacity, line width,
    // one byte each for cap and join, counted dash lengths, dash phase, counted verbs of one byte,
    // counted points. The stroke opacity 1.0 is the default, as shapeRecord() does not set it. The
    // verbs need an explicit length because Move is a zero byte.
    Bytes body = words({1, kShapeFilled | kShapeEvenOdd | kShapeStroked, 0xFF}) + floatBytes(0.5f) +
                 words({0xFF0000}) + floatBytes(1.0f) + floatBytes(2.5f) + "\x01\x02" + words({2}) + floatBytes(3.0f) +
                 floatBytes(1.5f) + floatBytes(0.5f) + words({4}) + Bytes("\x00\x01\x02\x03", 4) + words({5});
    // The five points as ten floats, so the count before them is 5 and not 10. With these 40 bytes
    // the body is 98 bytes long.
    for (float value : {0.0f, 0.0f, 10.0f, 0.0f, 12.0f, 5.0f, 8.0f, 10.0f, 0.0f, 10.0f}) body += floatBytes(value);
    const Bytes expected =
        words({2480, 3508, 300, 1, 0, 0}) + words({6, static_cast<std::uint32_t>(body.size())}) + body;
    EXPECT_EQ(writtenBytes(&page), expected);

    test::TempDir dir;
    std::string error;
    const auto read = readRecordFile(dir.write("shape.rec", expected), &error);
    ASSERT_NE(read, nullptr) << error;
    const WriterShape* shape = read->records[0].shape();
    ASSERT_NE(shape, nullptr);
    // The record needs a name here: the pointer taken from it refers to a payload the record owns,
    // and a temporary would be gone before the comparisons.
    const WriterRecord originalRecord = shapeRecord();
    const WriterShape* original = originalRecord.shape();
    EXPECT_EQ(shape->flags, original->flags);
    EXPECT_EQ(shape->fillOpacity, 0.5f);
    EXPECT_EQ(shape->strokeColour, 0xFF0000u);
    EXPECT_EQ(shape->lineWidth, 2.5f);
    EXPECT_EQ(shape->join, 2);
    EXPECT_EQ(shape->dash, original->dash);
    EXPECT_EQ(shape->verbs, original->verbs);
    EXPECT_EQ(shape->points, original->points);
}

TEST(RecordFileBytes, EncodedPictureIsALengthPrefixedVersionedBody) {
    WriterPage page;
    addRecord(page, encodedRecord(PictureEncoding::Jpeg, {0xFF, 0xD8, 0x00, 0x1A, 0xFF, 0xD9}));
    // The text record after the picture shows whether the body's length word was right, since a
    // wrong one would make the reader look for the next head in the wrong place.
    addRecord(page, textRecord("x"));
    // Version, four floats of placement, four of the visible area, one byte for the encoding, the
    // pixel size as two words, then the counted bytes: 4 + 16 + 16 + 1 + 8 + 4 + 6 = 55.
    const Bytes body = words({1}) + floatBytes(10.5f) + floatBytes(20.0f) + floatBytes(300.0f) +
                       floatBytes(150.25f) +                                          // placement
                       floatBytes(10.5f) + floatBytes(40.0f) + floatBytes(160.5f) + floatBytes(170.25f) +  // visible
                       "\x02" + words({16, 8}) + words({6}) + Bytes("\xFF\xD8\x00\x1A\xFF\xD9", 6);
    const Bytes expected = words({2480, 3508, 300, 2, 0, 0}) + words({7, static_cast<std::uint32_t>(body.size())}) +
                           body + words({1, 0}) + textBody(0, 0, 1) + "x";
    EXPECT_EQ(writtenBytes(&page), expected);

    // And back: every field, then the same with the picture data skipped.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "picture data skipped" : "whole");
        RecordFileReader reader;
        reader.setSkipPictureData(skip);
        ASSERT_TRUE(reader.openMemory(expected.data(), expected.size()));
        const std::unique_ptr<WriterPage> read = reader.readPage();
        ASSERT_NE(read, nullptr) << reader.error();
        EXPECT_TRUE(reader.finished());
        const WriterEncodedPicture* picture = read->records[0].encodedPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(std::tie(picture->x, picture->y, picture->width, picture->height),
                  std::make_tuple(10.5f, 20.0f, 300.0f, 150.25f));
        EXPECT_EQ(std::tie(picture->visibleLeft, picture->visibleTop, picture->visibleRight, picture->visibleBottom),
                  std::make_tuple(10.5f, 40.0f, 160.5f, 170.25f));
        EXPECT_EQ(picture->encoding, PictureEncoding::Jpeg);
        EXPECT_EQ(std::tie(picture->pixelWidth, picture->pixelHeight), std::make_tuple(16u, 8u));
        const std::vector<std::uint8_t> whole{0xFF, 0xD8, 0x00, 0x1A, 0xFF, 0xD9};
        // Skipping empties the byte list and nothing else; placement, encoding and pixel size are
        // expected in both rounds.
        EXPECT_EQ(picture->bytes, skip ? std::vector<std::uint8_t>() : whole);
        EXPECT_EQ(read->records[1].textBlock()->text, "x");
    }
}

// One damaged input: the name labels failures in the test output, and errorPart is a piece of text
// the error has to contain, so wording around it may change without breaking the case.
struct BadFile {
    const char* name;
    Bytes bytes;
    const char* errorPart;
};

// Fixes the bodies of the two kinds, reads them back, and then changes one thing at a time to see
// the reader refuse them.
TEST(RecordFileBytes, LinkAndOutlineEntryAreLengthPrefixedVersionedBodies) {
    WriterPage page;
    auto link = std::make_unique<WriterLink>();
    link->left = 10.5f;
    link->top = 20.0f;
    link->right = 110.0f;
    link->bottom = 32.25f;
    link->action = LinkAction::Page;
    link->sourcePage = 3;
    link->targetPage = 7;
    link->targetTop = 400.0f;
    addRecord(page, WriterRecord{kWriterLink, std::move(link)});
    auto uri = std::make_unique<WriterLink>();
    uri->action = LinkAction::Uri;
    uri->uri = "https://a.org/?q=\xc3\xa9";
    addRecord(page, WriterRecord{kWriterLink, std::move(uri)});
    auto entry = std::make_unique<WriterOutlineEntry>();
    entry->title = "Chapter \xe2\x85\xa0";
    entry->depth = 3;
    entry->top = -1.0f;
    addRecord(page, WriterRecord{kWriterOutlineEntry, std::move(entry)});

    // After the version come the rectangle, one byte for the action, a counted address, the source
    // and target page and the target's top. A link to a page still has the address count, as 0.
    const Bytes linkBody = words({1}) + floatBytes(10.5f) + floatBytes(20.0f) + floatBytes(110.0f) +
                           floatBytes(32.25f) + "\x02" + words({0}) + words({3, 7}) + floatBytes(400.0f);
    // The address has 17 plain characters and one of two UTF-8 bytes, hence 19. The fields a link
    // of this action does not use are still written, and the -1.0 at the end is the default for
    // the target's top.
    const Bytes uriBody = words({1}) + floatBytes(0) + floatBytes(0) + floatBytes(0) + floatBytes(0) + "\x01" +
                          words({19}) + "https://a.org/?q=\xc3\xa9" + words({0, 0}) + floatBytes(-1.0f);
    // The title counts 8 plain characters and one of three bytes, 11 in all, followed by the depth
    // as a single byte and the top.
    const Bytes entryBody = words({1}) + words({11}) + "Chapter \xe2\x85\xa0" + "\x03" + floatBytes(-1.0f);
    const Bytes expected = words({2480, 3508, 300, 3, 0, 0}) +
                           words({kWriterLink, static_cast<std::uint32_t>(linkBody.size())}) + linkBody +
                           words({kWriterLink, static_cast<std::uint32_t>(uriBody.size())}) + uriBody +
                           words({kWriterOutlineEntry, static_cast<std::uint32_t>(entryBody.size())}) + entryBody;
    EXPECT_EQ(writtenBytes(&page), expected);

    test::TempDir dir;
    std::string error;
    const auto read = readRecordFile(dir.write("links.rec", expected), &error);
    ASSERT_NE(read, nullptr) << error;
    ASSERT_EQ(read->records.size(), 3u);
    const WriterLink* readLink = read->records[0].link();
    ASSERT_NE(readLink, nullptr);
    EXPECT_EQ(readLink->action, LinkAction::Page);
    EXPECT_EQ(readLink->bottom, 32.25f);
    EXPECT_EQ(readLink->sourcePage, 3u);
    EXPECT_EQ(readLink->targetPage, 7u);
    EXPECT_EQ(readLink->targetTop, 400.0f);
    ASSERT_NE(read->records[1].link(), nullptr);
    EXPECT_EQ(read->records[1].link()->uri, "https://a.org/?q=\xc3\xa9");
    const WriterOutlineEntry* readEntry = read->records[2].outlineEntry();
    ASSERT_NE(readEntry, nullptr);
    EXPECT_EQ(readEntry->title, "Chapter \xe2\x85\xa0");
    EXPECT_EQ(readEntry->depth, 3);
    EXPECT_EQ(readEntry->top, -1.0f);

    // A later version, or a body with bytes beyond its fields, is refused.
    const auto refused = [&](const Bytes& body, std::uint32_t kind) {
        const Bytes file = words({2480, 3508, 300, 1, 0, 0}) + words({kind, static_cast<std::uint32_t>(body.size())}) + body;
        RecordFileReader reader;
        EXPECT_TRUE(reader.openMemory(file.data(), file.size()));
        EXPECT_EQ(reader.readPage(), nullptr);
        return reader.error();
    };
    // Dropping the first four bytes and putting 2 in their place changes the version and nothing
    // else.
    EXPECT_NE(refused(words({2}) + linkBody.substr(4), kWriterLink).find("(link) at offset 24 has version 2"),
              std::string::npos);
    // The extra byte is counted in the length word, so the file is whole but the body is one byte
    // longer than its fields.
    EXPECT_NE(refused(entryBody + "x", kWriterOutlineEntry).find("(outline entry) at offset 24 has 1 bytes beyond"),
              std::string::npos);
}

// Shows that packing is a matter of the file alone: the page has 243 records, the file holds
// three, and reading gives the 243 back in order.
TEST(RecordFileBytes, LargeRunsOfTextAndShapesArePackedAroundPicturesAndReadBackWhole) {
    WriterPage page;
    page.width = 2480;
    page.height = 3508;
    page.dpi = 300;
    addTextRun(page, 60, "first");
    addRecord(page, shapeRecord());
    addRecord(page, encodedRecord(PictureEncoding::Jpeg, {0xFF, 0xD8, 0xFF, 0xD9}));
    addTextRun(page, 60, "second");
    addRecord(page, textRecord("small"));
    // A page of the same content as the second page, written by itself to learn what its records
    // look like when they are not packed.
    WriterPage small;
    addRecord(small, textRecord("alone"));
    addRecord(small, detailRecord());
    page.next = std::make_unique<WriterPage>();
    addRecord(*page.next, textRecord("alone"));
    addRecord(*page.next, detailRecord());
    const Bytes bytes = writtenBytes(&page);

    // Three records in the file: a packed run, the picture as it is, a packed run.
    EXPECT_EQ(bytes.substr(12, 4), words({3}));
    EXPECT_EQ(bytes.substr(24, 4), words({static_cast<std::uint32_t>(kRecordPacked)}));
    EXPECT_NE(bytes.find(words({kWriterEncodedPicture})), std::string::npos);
    // A small page is written as before, record by record.
    EXPECT_NE(bytes.find(writtenBytes(&small).substr(kRecordPageHeadSize)), std::string::npos);

    RecordFileReader reader;
    ASSERT_TRUE(reader.openMemory(bytes.data(), bytes.size()));
    std::unique_ptr<WriterPage> first = reader.readPage();
    ASSERT_TRUE(first) << reader.error();
    ASSERT_EQ(first->recordCount, page.recordCount);
    ASSERT_EQ(first->records.size(), page.records.size());
    for (std::size_t i = 0; i < page.records.size(); ++i) EXPECT_EQ(first->records[i].kind, page.records[i].kind) << i;
    // The first run has 2 * 60 = 120 records, so the shape is at index 120, the encoded picture at
    // 121 and the first text of the second run at 122. The shape shares a packed run with the text
    // before it, while the picture splits the two runs.
    ASSERT_NE(first->records[2 * 60 + 2].textBlock(), nullptr);
    EXPECT_EQ(first->records[2 * 60 + 2].textBlock()->text, "second line 0 of the running text");
    EXPECT_EQ(first->records.back().textBlock()->text, "small");
    EXPECT_EQ(first->records[1].textDetail()->lines[0].spans[1].text, "\xe4\xb8\xad");
    EXPECT_EQ(first->records[2 * 60].shape()->points.size(), 5u);
    EXPECT_EQ(first->records[2 * 60 + 1].encodedPicture()->bytes, (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));
    std::unique_ptr<WriterPage> second = reader.readPage();
    ASSERT_TRUE(second) << reader.error();
    EXPECT_TRUE(reader.finished());

    // What was read back writes the same bytes again.
    first->next = std::move(second);
    EXPECT_EQ(writtenBytes(first.get()), bytes);
}

TEST(RecordFileReaderTest, RejectsDamagedFilesWithAClearMessage) {
    // A page of one record with no page after it. Cases built on it have their record head at
    // offset 24 and its body at offset 32, the offsets named in the messages.
    Bytes lastHead = words({100, 100, 300, 1, 0, 0});
    // Most claims miss by a small, countable amount. 1000 records are claimed where 8 bytes
    // remain, room for one head; 57 data bytes where 56 follow; 16 unpacked bytes where the stream
    // gives 8. The text length 0x7FFFFFF0 lies close to the largest signed 32-bit value, where
    // adding an offset in 32 bits would overflow. 0x7FC00000 and 0x7F800000 are the float patterns
    // of not-a-number and infinity.
    std::vector<BadFile> cases = {
        {"empty", "", "empty"},
        {"short page head", words({2480, 3508}), "truncated record file: page head at offset 0 needs 24 bytes, 8 left"},
        {"record count beyond the file", words({100, 100, 300, 1000, 0, 0}) + words({0, 0}),
         "claims 1000 records, the file holds at most 1 more"},
        {"huge record count", words({100, 100, 300, 0x7FFFFFFF, 0, 0}), "claims 2147483647 records"},
        {"negative record count", words({100, 100, 300, 0xFFFFFFFF, 0, 0}), "negative record count -1"},
        {"text longer than the file",
         lastHead + words({1, 0}) + words({0, 0, 0, 0, 0, 0, 0, 48, 0x80008, 0, 1, 0, 0x7FFFFFF0, 0}) + "abc",
         "claims 2147483632 text bytes, the file holds 3 more"},
        {"negative text length",
         lastHead + words({1, 0}) + words({0, 0, 0, 0, 0, 0, 0, 48, 0x80008, 0, 1, 0, 0xFFFFFFFE, 0}),
         "negative length -2"},
        {"picture data beyond the file", lastHead + words({2, 0}) + words({0, 0, 3, 1, 1, 57, 0}) + Bytes(56, 'x'),
         "claims 57 data bytes, the file holds 56 more"},
        {"short line", lastHead + words({4, 0}) + words({0, 0, 0}), "truncated record file: line at offset 32"},
        {"unknown kind", lastHead + words({99, 0}), "unknown kind 99"},
        {"text detail longer than the file", lastHead + words({5, 40}) + words({1, 0, 0}),
         "(text detail) at offset 24 claims 40 bytes, the file holds 12 more"},
        {"text detail of a later version", lastHead + words({5, 16}) + words({5, 0, 0, 0}),
         "has version 5, this writer reads version 1 to 4"},
        {"text detail whose span names a role it does not hold",
         lastHead + [] {
             // One line of one empty span naming role 2, and one role.
             const Bytes body = words({4, 0, 0, 0, 1, 0, 0, 0, 1}) + Bytes(12, '\0') + words({0}) +
                                Bytes("\x00\x00\x02\x00", 4) + words({1}) + Bytes(20, '\x02');
             // The body is whole in every other respect, 36 + 12 + 4 + 4 + 4 + 20 = 80 bytes, so
             // the only thing to refuse is the role number: 2 where the list holds one role.
             return words({5, static_cast<std::uint32_t>(body.size())}) + body;
         }(),
         "(text detail) at offset 24 has a span naming a role it does not hold"},
        {"text detail cut inside its fields", lastHead + words({5, 12}) + words({1, 0, 0}),
         "is damaged: a field of 4 bytes where 0 are left"},
        {"text detail with more lines than its bytes hold", lastHead + words({5, 20}) + words({1, 0, 0, 0, 1000}),
         "is damaged: a list of 1000 entries in 0 bytes"},
        {"text detail with a face name beyond its body", lastHead + words({5, 21}) + words({1, 0, 0, 1, 99}) + "x",
         "is damaged: a text of 99 bytes where 1 are left"},
        {"text detail with a PANOSE beyond its body",
         lastHead + words({5, 27}) + words({2, 0, 0, 1, 1}) + "x" + "\x01" + words({99}) + "y",
         "is damaged: a byte string of 99 bytes where 1 are left"},
        {"text detail with an angle that is not a number", lastHead + words({5, 20}) + words({1, 0x7FC00000, 0, 0, 0}),
         "is damaged: a number that is not finite"},
        {"text detail with bytes beyond its fields", lastHead + words({5, 24}) + words({1, 0, 0, 0, 0, 7}),
         "has 4 bytes beyond its fields"},
        {"shape whose verbs want more points than it has",
         lastHead + words({6, 56}) + words({1, 1, 0, 0, 0, 0, 0}) + Bytes(2, '\0') + words({0, 0, 2}) + Bytes("\x00\x01", 2) +
             words({1, 0, 0}),
         "(shape) at offset 24 has 1 points where its verbs take 2"},
        {"shape that does not start with a move",
         lastHead + words({6, 55}) + words({1, 1, 0, 0, 0, 0, 0}) + Bytes(2, '\0') + words({0, 0, 1}) + "\x01" +
             words({1, 0, 0}),
         "has 1 points where its verbs take none"},
        {"shape with an unknown verb",
         lastHead + words({6, 55}) + words({1, 1, 0, 0, 0, 0, 0}) + Bytes(2, '\0') + words({0, 0, 1}) + "\x09" +
             words({1, 0, 0}),
         "where its verbs take none"},
        {"encoded picture longer than the file", lastHead + words({7, 60}) + words({1, 0, 0}),
         "(encoded picture) at offset 24 claims 60 bytes, the file holds 12 more"},
        {"encoded picture of a later version", lastHead + words({7, 8}) + words({2, 0}),
         "(encoded picture) at offset 24 has version 2, this writer reads version 1"},
        {"encoded picture cut inside its fields", lastHead + words({7, 12}) + words({1, 0, 0}),
         "(encoded picture) at offset 24 is damaged: a field of 4 bytes where 0 are left"},
        {"encoded picture whose bytes run past its body",
         lastHead + words({7, 50}) + words({1, 0, 0, 0, 0, 0, 0, 0, 0}) + "\x01" + words({1, 1, 99}) + "x",
         "is damaged: a byte string of 99 bytes where 1 are left"},
        {"encoded picture placed at a position that is not a number",
         lastHead + words({7, 49}) + words({1, 0x7F800000, 0, 0, 0, 0, 0, 0, 0}) + "\x01" + words({1, 1, 0}),
         "is damaged: a number that is not finite"},
        {"encoded picture with bytes beyond its fields",
         lastHead + words({7, 51}) + words({1, 0, 0, 0, 0, 0, 0, 0, 0}) + "\x01" + words({1, 1, 0}) + "xx",
         "has 2 bytes beyond its fields"},
        {"packed run of a later version", lastHead + packedRecord(2, 1, 8, deflated(words({0, 0}))),
         "(packed records) at offset 24 has version 2, this writer reads version 1"},
        {"packed run of no records", lastHead + packedRecord(1, 0, 8, deflated(words({0, 0}))),
         "claims 0 records in 8 bytes"},
        {"packed run of more records than its bytes hold", lastHead + packedRecord(1, 999, 8, deflated(words({0, 0}))),
         "claims 999 records in 8 bytes"},
        {"packed run beyond the largest unpacked size",
         lastHead + packedRecord(1, 1, static_cast<std::uint32_t>(kPackedRunLargest + 1), deflated(words({0, 0}))),
         "records in 268435457 bytes"},
        {"packed run shorter than it claims", lastHead + packedRecord(1, 1, 16, deflated(words({0, 0}))),
         "does not inflate to its 16 bytes"},
        {"packed run longer than it claims", lastHead + packedRecord(1, 1, 8, deflated(words({0, 0, 0, 0}))),
         "does not inflate to its 8 bytes"},
        {"packed run that is no zlib stream", lastHead + packedRecord(1, 1, 8, "not a zlib stream"),
         "does not inflate to its 8 bytes: incorrect header check"},
        {"packed run whose stream is cut", lastHead + packedRecord(1, 1, 8, deflated(words({0, 0})).substr(0, 6)),
         "does not inflate to its 8 bytes"},
        {"packed run with bytes beyond its records", lastHead + packedRecord(1, 1, 16, deflated(words({0, 0, 0, 0}))),
         "(packed records) at offset 24 has 8 bytes beyond its records"},
        {"packed run inside a packed run",
         lastHead + [] {
             // The inner run is valid by itself and holds one empty record; it is refused only
             // because it comes out of another run. The outer head gives the inner run's full
             // size, so that claim is true.
             const Bytes inner = packedRecord(1, 1, 8, deflated(words({0, 0})));
             return packedRecord(1, 1, static_cast<std::uint32_t>(inner.size()), deflated(inner));
         }(),
         "is a packed run inside a packed run"},
        {"packed run holding a damaged record",
         lastHead + packedRecord(1, 1, 64,
                                 deflated(words({1, 0}) + words({0, 0, 0, 0, 0, 0, 0, 48, 0x80008, 0, 1, 0, 99, 0}))),
         "claims 99 text bytes, the file holds 0 more inside record 0 (packed records) at offset 24"},
        {"packed run too short for its head", lastHead + words({8, 4, 1}), "(packed records) at offset 24 is too short"},
        {"missing last page", words({100, 100, 300, 0, 0, 1}), "announces a following page but the file ends"},
        {"bytes after the last page", words({100, 100, 300, 0, 0, 0}) + "junk", "4 bytes follow the last page"},
    };
    test::TempDir dir;
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        std::string path = dir.write("bad.tmp", bad.bytes);
        std::string error;
        EXPECT_EQ(readRecordFile(path, &error), nullptr);
        // Looks for a part of the message only, which leaves out the path and other text around
        // it.
        EXPECT_NE(error.find(bad.errorPart), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";

        RecordFileReader memory;
        // The same bytes again from memory. Opening may already fail, as may any page, so pages
        // are read until null and the outcome is judged by error() and finished() alone.
        if (memory.openMemory(bad.bytes.data(), bad.bytes.size())) {
            while (memory.readPage()) {
            }
        }
        EXPECT_EQ(memory.error().empty(), false);
        EXPECT_FALSE(memory.finished());
    }
}

// Cuts a file of two pages at every length, so the end falls inside page heads, record heads,
// fixed fields, a packed stream and picture bytes in turn. A cut exactly between the pages has to
// be refused too, because the first head announces a second page.
TEST(RecordFileReaderTest, EveryProperPrefixOfAGoodFileIsRejected) {
    WriterPage first;
    addRecord(first, textRecord("abc"));
    addRecord(first, detailRecord());
    addRecord(first, pictureRecord(0, 0, 1, 2));
    addTextRun(first, 30, "packed");
    addRecord(first, encodedRecord(PictureEncoding::Png, {1, 2, 3, 4, 5}));
    first.next = std::make_unique<WriterPage>();
    addRecord(*first.next, lineRecord(0, 0, 1, 1, 0));
    addRecord(*first.next, shapeRecord());
    addRecord(*first.next, WriterRecord{});
    Bytes good = writtenBytes(&first);

    // The full length is included as a counter-check: a reader that refused everything would pass
    // the prefixes but fail there.
    for (std::size_t length = 0; length <= good.size(); ++length) {
        RecordFileReader reader;
        int pages = 0;
        if (reader.openMemory(good.data(), length)) {
            while (reader.readPage()) ++pages;
        }
        if (length == good.size()) {
            EXPECT_TRUE(reader.finished()) << reader.error();
            EXPECT_EQ(pages, 2);
        } else {
            // Pages read before the cut may well have been returned, so their number is not
            // checked; what counts is that the reader does not call itself finished and gives a
            // reason.
            EXPECT_FALSE(reader.finished()) << "prefix of " << length << " bytes accepted";
            EXPECT_FALSE(reader.error().empty());
        }
    }
}

TEST(RecordFileReaderTest, MissingFileIsAnError) {
    std::string error;
    EXPECT_EQ(readRecordFile("/nonexistent-folder/x.tmp", &error), nullptr);
    // The message has to name the path, so that a caller can show it as it stands.
    EXPECT_NE(error.find("cannot open the record file /nonexistent-folder/x.tmp"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillmark

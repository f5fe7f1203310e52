/*
 * Checks the report that has one JSON object per input file. reportLine turns a FileReport into a
 * finished line, missingInputLine does so for an input that was not found, and RunReport writes
 * such lines to a file that is opened first and closed last. Fields about failed recognition and
 * undecodable paths are added only when they apply, while the others are present even when empty.
 */
#include "cli/run_report.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillmark::cli {
namespace {

TEST(RunReport, LinesAreJsonObjectsWithEveryField) {
    FileReport converted;
    converted.path = "/data/in/a \"quoted\" name.pdf";
    converted.result = FileResult::Converted;
    converted.pageCount = 12;
    // Seconds are rounded to three decimals, so this prints as 1.235.
    converted.seconds = 1.23456;
    converted.outputPath = "/data/in/a \"quoted\" name.docx";
    EXPECT_EQ(reportLine(converted),
              "{\"path\":\"/data/in/a \\\"quoted\\\" name.pdf\",\"status\":\"converted\",\"reason\":\"\",\"pages\":12,"
              "\"seconds\":1.235,\"output\":\"/data/in/a \\\"quoted\\\" name.docx\",\"pages_recognised\":0}\n");

    FileReport failed;
    // The line end in the path has to be escaped, or the object would break over two lines and the
    // report could no longer be read line by line.
    failed.path = "/data/in/bad\n.pdf";
    failed.result = FileResult::NotOpened;
    failed.reason = "cannot be opened: a damaged file or not a PDF";
    EXPECT_EQ(reportLine(failed), "{\"path\":\"/data/in/bad\\n.pdf\",\"status\":\"skipped\",\"reason\":\"cannot be opened: "
                                  "a damaged file or not a PDF\",\"pages\":0,\"seconds\":0,\"output\":\"\",\"pages_recognised\":0}\n");

    EXPECT_EQ(missingInputLine("gone.pdf"),
              "{\"path\":\"gone.pdf\",\"status\":\"skipped\",\"reason\":\"not found\",\"pages\":0,\"seconds\":0,"
              "\"output\":\"\",\"pages_recognised\":0}\n");

    // Scanned pages whose recognition failed are named, with why.
    FileReport partly = converted;
    // The list of failed pages and the problem follow the count. The lines above end right after
    // pages_recognised, as they have no failed pages.
    partly.pagesRecognised = 4;
    partly.recognitionFailedPages = {3, 9};
    partly.recognitionProblem = "the text recognition failed";
    EXPECT_NE(reportLine(partly).find("\"pages_recognised\":4,\"pages_not_recognised\":[3,9],\"recognition_problem\":"
                                      "\"the text recognition failed\"}"),
              std::string::npos)
        << reportLine(partly);
}

// A path in another encoding stays valid JSON, and its exact bytes can still be found to retry it.
TEST(RunReport, APathThatIsNotUtf8KeepsItsBytes) {
    FileReport report;
    // A lone E9 byte is not valid UTF-8. In "path" it becomes the replacement character, EF BF BD,
    // which loses the byte, so "path_hex" carries the whole path with e9 kept.
    report.path = "/data/caf\xE9.pdf";
    report.result = FileResult::Stopped;
    const std::string line = reportLine(report);
    EXPECT_NE(line.find("\"path\":\"/data/caf\xEF\xBF\xBD.pdf\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"path_hex\":\"2f646174612f636166e92e706466\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"status\":\"stopped\""), std::string::npos);
    // There is no output path yet, so nothing needs a hex form.
    EXPECT_EQ(line.find("output_hex"), std::string::npos) << line;

    // Its document's path the same way.
    report.result = FileResult::Converted;
    report.outputPath = "/data/caf\xE9.docx";
    const std::string converted = reportLine(report);
    EXPECT_NE(converted.find("\"output\":\"/data/caf\xEF\xBF\xBD.docx\""), std::string::npos) << converted;
    EXPECT_NE(converted.find("\"output_hex\":\"2f646174612f636166e92e646f6378\""), std::string::npos) << converted;

    FileReport plain;
    // The same letter in valid UTF-8 prints as it is and needs no hex field.
    plain.path = "/data/caf\xC3\xA9.pdf";
    EXPECT_EQ(reportLine(plain).find("path_hex"), std::string::npos);
}

TEST(RunReport, FileIsReplacedAndUnwritablePlacesAreNamed) {
    test::TempDir dir;
    const std::string path = dir.write("report.jsonl", "an older report\n");
    RunReport report;
    std::string error;
    ASSERT_TRUE(report.open(path, error)) << error;
    report.write(missingInputLine("x.pdf"));
    // Read before close(), so a line held back in a buffer would fail here. The older content must
    // be gone as well.
    EXPECT_EQ(test::readFile(path), missingInputLine("x.pdf")) << "each line is on disk once written";
    EXPECT_TRUE(report.close());

    RunReport nowhere;
    // Missing folders are not created. The call returns false and puts the system's reason into
    // the error text.
    EXPECT_FALSE(nowhere.open(dir.file("no/such/folder/report.jsonl"), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillmark::cli

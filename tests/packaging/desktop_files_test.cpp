// The desktop entry and the AppStream metainfo pass their validators, and name each other, the
// icon and the program as installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packaging/command_run.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

const std::string kPackaging = std::string(QUILLMARK_SOURCE_DIR) + "/packaging/";
const std::string kAppId = QUILLMARK_APP_ID;

TEST(DesktopFiles, TheDesktopEntryValidates) {
    if (!test::haveProgram("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    }
    test::TempDir scratch;
    const test::CommandResult result =
        test::runCommand(scratch, {"desktop-file-validate", kPackaging + kAppId + ".desktop"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "") << "hints or warnings";
}

TEST(DesktopFiles, TheMetainfoValidates) {
    if (!test::haveProgram("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed (package appstream)";
    test::TempDir scratch;
    const test::CommandResult result = test::runCommand(
        scratch, {"appstreamcli", "validate", "--no-net", "--explain", kPackaging + kAppId + ".metainfo.xml"});
    EXPECT_EQ(result.status, 0) << result.output;
    // Warnings fail the validator's status only in strict mode; none is wanted either way.
    EXPECT_EQ(result.output.find("W: "), std::string::npos) << result.output;
}

// "Open with Quillmark" hands the files to the program, which adds them to its list; the entry,
// its icon and the metainfo find each other by the one identifier.
TEST(DesktopFiles, EntryIconAndMetainfoNameOneAnother) {
    const std::string entry = test::readFile(kPackaging + kAppId + ".desktop");
    const std::string metainfo = test::readFile(kPackaging + kAppId + ".metainfo.xml");
    for (const std::string& line : std::vector<std::string>{"Exec=quillmark %F", "Icon=" + kAppId,
                                                            "MimeType=application/pdf;", "Categories=Office;"}) {
        EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line;
    }
    EXPECT_NE(metainfo.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"), std::string::npos);
    const std::string icon = test::readFile(kPackaging + kAppId + ".svg");
    EXPECT_EQ(icon.rfind("<?xml", 0), 0u);
    EXPECT_NE(icon.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace quillmark

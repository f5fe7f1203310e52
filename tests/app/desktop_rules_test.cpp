// The desktop program's rules that need no window: the folder dialog's Select checks, the drop
// rule, the command line, and saving at exit.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/converter_app.h"
#include "app/folder_selection.h"
#include "app/pdf_import.h"
#include "platform/profile_file.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// One row of the Select table: the dialog's input, the answer given to the question box, and what
// has to come out. No value in expected means that no path is returned. The "@" is expanded in
// every text except expectedError, which is compared as it stands.
struct SelectCase {
    const char* name;
    std::string field;             // "@" stands for the temporary folder
    std::string current;
    bool answerYes;
    std::optional<std::string> expected;
    std::string expectedError;     // error box text
    std::string expectedMessage;   // OK box text
    bool expectQuestion;
};

// Puts root in place of each "@". The search resumes behind the inserted text, because a root that
// itself holds an "@" would otherwise be expanded without end. With root "/tmp/t1", "@/a" becomes
// "/tmp/t1/a" and the next search starts at index 7.
std::string expand(const std::string& text, const std::string& root) {
    std::string result = text;
    for (std::size_t at = result.find('@'); at != std::string::npos; at = result.find('@', at + root.size())) {
        result.replace(at, 1, root);
    }
    return result;
}

TEST(FolderSelection, SelectChecksThePathBeforeReturningIt) {
    test::TempDir temp;
    // Both folders exist before the first case, so the cases on "@/a" and "@/a/b" must pass
    // without a question. The plain file written next stands where a folder would be needed, which
    // makes creating "@/plain.txt/sub" fail.
    fs::create_directories(temp.file("a/b"));
    temp.write("plain.txt", "x");
    const std::string question = std::string("\n\n") + kCreateFolderQuestion;

    const std::vector<SelectCase> cases = {
        {"empty field takes the current folder", "", "@/a", false, "@/a/", "", "", false},
        {"one trailing separator kept", "@/a/", "@", false, "@/a/", "", "", false},
        {"doubled trailing separator gives one", "@/a//", "@", false, "@/a/", "", "", false},
        {"no trailing separator gets one", "@/a/b", "@", false, "@/a/b/", "", "", false},
        {"network path refused", "//server/share", "@", true, std::nullopt, kInvalidDirectoryText, "", false},
        {"doubled separator inside refused", "@//a", "@", true, std::nullopt, kInvalidDirectoryText, "", false},
        {"relative path below the current folder", "b", "@/a", false, "@/a/b/", "", "", false},
        {"root stays the root", "/", "@", false, "/", "", "", false},
        {"missing nested folder created on Yes", "@/new/deeper/leaf", "@", true, "@/new/deeper/leaf/", "", "", true},
        {"missing folder returned unchanged on No", "@/declined", "@", false, "@/declined/", "", "", true},
        {"folder that cannot be created keeps the dialog open", "@/plain.txt/sub", "@", true, std::nullopt, "",
         std::string(kCannotCreateDirectoryText) + "@/plain.txt/sub", true},
    };

    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a text that is still empty afterwards shows that its box never
        // appeared.
        std::string asked, error, message;
        FolderSelectionPrompts prompts{
            [&](const std::string& text) {
                asked = text;
                return c.answerYes;
            },
            [&](const std::string& text) { error = text; },
            [&](const std::string& text) { message = text; },
        };
        const std::optional<std::string> result =
            checkSelectedFolder(expand(c.field, temp.path()), expand(c.current, temp.path()), prompts);
        std::optional<std::string> expected;
        // A missing expectation stays missing, so EXPECT_EQ also tells a refusal apart from an
        // empty path.
        if (c.expected) expected = expand(*c.expected, temp.path());
        EXPECT_EQ(result, expected);
        EXPECT_EQ(error, c.expectedError);
        EXPECT_EQ(message, expand(c.expectedMessage, temp.path()));
        EXPECT_EQ(!asked.empty(), c.expectQuestion);
        if (c.expectQuestion) {
            // The question names the path it would create.
            EXPECT_EQ(asked.substr(asked.size() - question.size()), question);
            EXPECT_EQ(asked.find(temp.path()), 0u);
        }
    }
    // The disk is checked after the whole table: Yes created all three levels of the missing path,
    // while No handed back a path and created nothing.
    EXPECT_TRUE(fs::is_directory(temp.file("new/deeper/leaf")));
    EXPECT_FALSE(fs::exists(temp.file("declined")));
}

// The rule ignores case and needs no dot, so "mypdf" is taken. "notes.pdf.txt" fails because only
// its end counts, and "df" covers a path shorter than the three characters compared.
TEST(DroppedFiles, LastThreeCharactersDecide) {
    const struct {
        const char* path;
        bool taken;
    } cases[] = {
        {"/x/report.PDF", true}, {"/x/a.b.pdf", true}, {"/x/mypdf", true},   {"/x/notes.pdf.txt", false},
        {"/x/a.pd", false},      {"df", false},        {"/x/Scan.Pdf", true},
    };
    for (const auto& c : cases) EXPECT_EQ(droppedPathIsPdf(c.path), c.taken) << c.path;
}

// A quiet switch only turns the startup screens off; paths beside it are still collected. An
// unknown switch such as "-verbose" leaves the screens on and is not taken for a path, whereas
// "/p" is one, since a slash starts an absolute path here.
TEST(CommandLine, QuietStartSwitchesAndPaths) {
    const struct {
        std::vector<std::string> arguments;
        bool screens;
        std::vector<std::string> paths;
    } cases[] = {
        {{}, true, {}},
        {{"/data/a.pdf", "b.pdf"}, true, {"/data/a.pdf", "b.pdf"}},
        {{"-Embedding"}, false, {}},
        {{"--automation", "/data/a.pdf"}, false, {"/data/a.pdf"}},
        {{"-DDE"}, false, {}},
        {{"-p", "x.pdf"}, false, {"x.pdf"}},
        {{"-pt"}, false, {}},
        {{"-verbose", "/p"}, true, {"/p"}},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.startupScreensAllowed, c.screens);
        EXPECT_EQ(parsed.paths, c.paths);
    }
}

TEST(ConverterApp, SettingsAreSavedWhenTheProgramLeavesItsMainLoop) {
    test::TempDir temp;
    ConverterApp app(temp.path() + "/");
    EXPECT_EQ(app.settingsFilePath(), temp.path() + "/Settings.ini");
    app.loadSettings();
    // The folder is new and holds no settings file, so this is the default that the later 150 has
    // to replace.
    EXPECT_EQ(app.settings().pageZoom, 100);
    std::vector<std::string> reported;
    {
        // The guard saves when its scope closes, not when it is built, so changes made while it
        // lives reach the file. Its callback is called with the file's name only if saving fails.
        const SaveSettingsAtExit saveAtExit(app, [&](const std::string& file) { reported.push_back(file); });
        app.settings().pageZoom = 150;
        app.settings().delPictures = 1;
    }
    EXPECT_TRUE(reported.empty());
    // A second program object on the same folder starts without the first one's memory, so 150 and
    // 1 can only come from the file.
    ConverterApp again(temp.path() + "/");
    again.loadSettings();
    EXPECT_EQ(again.settings().pageZoom, 150);
    EXPECT_EQ(again.settings().delPictures, 1);
}

// A settings file that cannot be written (here its folder is a plain file, which stops the
// superuser too) is reported with its name, never dropped in silence.
TEST(ConverterApp, ASaveThatFailsAtExitIsReported) {
    test::TempDir temp;
    const std::string blocked = temp.write("not-a-folder", "x") + "/Settings.ini";
    ConverterApp app(temp.path() + "/", blocked);
    app.loadSettings();
    std::vector<std::string> reported;
    {
        const SaveSettingsAtExit saveAtExit(app, [&](const std::string& file) { reported.push_back(file); });
        app.settings().pageZoom = 150;
    }
    // Exactly one report, carrying the full path that was passed to the constructor.
    EXPECT_EQ(reported, std::vector<std::string>{blocked});
    const std::string text = settingsNotSavedText(blocked);
    EXPECT_NE(text.find(blocked), std::string::npos) << text;
}

}  // namespace
}  // namespace quillmark

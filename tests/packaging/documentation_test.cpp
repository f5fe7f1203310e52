// The manual pages and the bash completion keep in step with the programs: every command that
// `quillmark-cli --help` lists, and every option that a command's --help lists, is described in
// quillmark-cli(1) and completed by the completion script, which is run in bash to show it.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/packaging/command_run.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

const std::string kPackaging = std::string(QUILLMARK_SOURCE_DIR) + "/packaging/";
const std::string kCli = std::string(QUILLMARK_PROGRAM_DIR) + "quillmark-cli";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The commands of the top-level help: the first word of each line under "commands:".
std::vector<std::string> commandsOf(const std::string& help) {
    std::vector<std::string> commands;
    bool inList = false;
    for (const std::string& line : lines(help)) {
        if (line == "commands:") {
            inList = true;
        } else if (inList && line.rfind("  ", 0) == 0) {
            std::istringstream words(line);
            std::string name;
            words >> name;
            commands.push_back(name);
        } else if (inList) {
            break;
        }
    }
    return commands;
}

// The options of a command's help: every word starting with "-" on the lines that introduce an
// option ("  --pages FIRST-LAST", "  -h, --help").
std::set<std::string> optionsOf(const std::string& help) {
    std::set<std::string> options;
    static const std::regex optionLine(R"(^  -)");
    static const std::regex word(R"((^|[\s,])(--?[a-z][a-z-]*))");
    for (const std::string& line : lines(help)) {
        if (!std::regex_search(line, optionLine)) continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            options.insert((*it)[2].str());
        }
    }
    return options;
}

// The manual page as its reader sees the words: "\-" is a dash, font changes are dropped.
std::string manualText(const std::string& page) {
    std::string text = test::readFile(kPackaging + page);
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return text;
}

// The tags of the manual page's lists (the line after each ".TP"): where an option or a command is
// described rather than just mentioned.
std::string manualTags(const std::string& page) {
    std::string tags;
    bool next = false;
    for (const std::string& line : lines(manualText(page))) {
        if (next) tags += line + "\n";
        next = line == ".TP";
    }
    return tags;
}

bool namesWord(const std::string& text, const std::string& word) {
    const std::regex whole("(^|[^A-Za-z0-9-])" + std::regex_replace(word, std::regex("-"), "\\-") +
                           "($|[^A-Za-z0-9-])");
    return std::regex_search(text, whole);
}

// What the completion offers for the words typed so far (the last one being completed).
std::set<std::string> completions(const test::TempDir& scratch, const std::vector<std::string>& typed) {
    std::string words;
    for (const std::string& word : typed) words += " '" + word + "'";
    const std::string script = "source '" + kPackaging + "quillmark-cli.bash-completion'; COMP_WORDS=(" + words +
                               "); COMP_CWORD=" + std::to_string(typed.size() - 1) +
                               "; _quillmark_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const test::CommandResult result = test::runCommand(scratch, {"bash", "--norc", "-c", script});
    EXPECT_EQ(result.status, 0) << result.output;
    std::set<std::string> offered;
    for (const std::string& line : lines(result.output)) {
        if (!line.empty()) offered.insert(line);
    }
    return offered;
}

class DocumentationTest : public ::testing::Test {
protected:
    std::string help(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {kCli};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const test::CommandResult result = test::runCommand(scratch, command);
        EXPECT_EQ(result.status, 0) << result.output;
        return result.output;
    }
    test::TempDir scratch;
};

TEST_F(DocumentationTest, EveryCommandIsInTheManualPageAndIsCompleted) {
    const std::vector<std::string> commands = commandsOf(help({"--help"}));
    ASSERT_FALSE(commands.empty()) << "no command list in quillmark-cli --help";
    const std::string manual = manualTags("quillmark-cli.1");
    const std::string completion = test::readFile(kPackaging + "quillmark-cli.bash-completion");
    const std::set<std::string> offered = completions(scratch, {"quillmark-cli", ""});
    for (const std::string& command : commands) {
        EXPECT_TRUE(namesWord(manual, command)) << "quillmark-cli.1 does not describe the command " << command;
        EXPECT_TRUE(offered.count(command)) << "the completion does not offer the command " << command;
        EXPECT_TRUE(namesWord(completion, command)) << command;
    }
}

TEST_F(DocumentationTest, EveryOptionAnyCommandsHelpListsIsInTheManualPageAndIsCompleted) {
    const std::string manual = manualTags("quillmark-cli.1");
    for (const std::string& command : commandsOf(help({"--help"}))) {
        const std::set<std::string> options = optionsOf(help({command, "--help"}));
        for (const std::string& option : options) {
            EXPECT_TRUE(namesWord(manual, option)) << "quillmark-cli.1 does not describe " << command << " " << option;
            const std::set<std::string> offered = completions(scratch, {"quillmark-cli", command, option});
            EXPECT_TRUE(offered.count(option)) << "the completion does not complete " << command << " " << option;
        }
    }
    // The one the fault would most likely hit: convert's options are read from its help at all.
    EXPECT_TRUE(optionsOf(help({"convert", "--help"})).count("--format"));
}

// Options that take one of a few words complete to those words.
TEST_F(DocumentationTest, OptionValuesAreCompletedFromTheWordsTheHelpNames) {
    struct Case {
        std::vector<std::string> typed;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {{"quillmark-cli", "convert", "--format", ""}, {"doc", "docx", "odt", "rtf"}},
        {{"quillmark-cli", "convert", "--text-box", ""}, {"yes", "no"}},
        {{"quillmark-cli", "convert", "--delete-pictures", "n"}, {"no"}},
        {{"quillmark-cli", "dump-layout", "--pa"}, {"--pages", "--password-file"}},
    };
    for (const Case& c : cases) EXPECT_EQ(completions(scratch, c.typed), c.expected) << c.typed.back();
    const std::string help = this->help({"convert", "--help"});
    EXPECT_NE(help.find("--format doc|docx|odt|rtf"), std::string::npos);
    EXPECT_NE(help.find("--text-box yes|no"), std::string::npos);
}

// The desktop program's page names its command-line switch and where the settings live.
TEST_F(DocumentationTest, TheDesktopManualPageNamesItsSwitchesAndFiles) {
    const std::string manual = manualText("quillmark.1");
    for (const char* word : {"-embedding", "-automation", "-dde", "-p", "-pt", "Settings.ini",
                             "$XDG_CONFIG_HOME/quillmark/Settings.ini", "QUILLMARK_CODEPAGE"}) {
        EXPECT_NE(manual.find(word), std::string::npos) << word;
    }
}

// Manual pages that groff reads without a warning (a misplaced macro shows as a warning).
TEST_F(DocumentationTest, TheManualPagesFormatWithoutWarnings) {
    if (!test::haveProgram("groff")) GTEST_SKIP() << "groff is not installed (package groff-base)";
    for (const char* page : {"quillmark.1", "quillmark-cli.1"}) {
        const test::CommandResult result =
            test::runCommand(scratch, {"groff", "-man", "-ww", "-z", kPackaging + page}, {"LC_ALL=C.UTF-8"});
        EXPECT_EQ(result.status, 0) << page;
        EXPECT_EQ(result.output, "") << page;
    }
}

}  // namespace
}  // namespace quillmark

/*
 * Checks how convert command lines turn into options, conversion settings and error messages,
 * without running a conversion. Arguments go through parseConvertOptions, which returns the
 * options together with an error string that is empty on success. Options that change the
 * conversion are collected as overrides, and applyOverrides lays them over a base ConvertSettings
 * that stands for the settings file. Tests about settings therefore look at the merged result,
 * while tests about inputs, jobs, shards and password sources read the parsed options directly.
 * The tables of cases give each row a fresh parse, so no state passes from one row to the next.
 */
#include "cli/convert_options.h"

#include <gtest/gtest.h>

#include <climits>

#include "settings/output_format.h"

namespace quillmark::cli {
namespace {

// Parses the arguments and lays the resulting overrides over base, which defaults to the built-in
// settings. The error check is non-fatal: after a parse error the test is marked as failed, yet
// the merge still runs and the caller's own expectations are reported too.
ConvertSettings settingsFrom(const std::vector<std::string>& arguments, ConvertSettings base = {}) {
    ParsedOptions parsed = parseConvertOptions(arguments);
    EXPECT_EQ(parsed.error, "");
    return applyOverrides(base, parsed.options.overrides);
}

TEST(ConvertOptions, EverySettingOptionSetsItsField) {
    // Mixes the two ways to give a value, "--zoom 150" and "--character-space=40", with several
    // spellings of a switch: no, false and off must store 0, while yes, on and 1 must store 1.
    ConvertSettings s = settingsFrom({"--zoom", "150", "--character-space=40", "--text-box", "no", "--auto-merge=false",
                                      "--delete-line-breaks", "yes", "--auto-process-spaces", "off",
                                      "--delete-graphics", "on", "--delete-pictures", "1", "a.pdf"});
    EXPECT_EQ(s.pageZoom, 150);
    EXPECT_EQ(s.characterSpace, 40);
    EXPECT_EQ(s.useTextBox, 0);
    EXPECT_EQ(s.autoMerge, 0);
    EXPECT_EQ(s.delLineBreaks, 1);
    EXPECT_EQ(s.autoProcessSpaces, 0);
    EXPECT_EQ(s.delGraphics, 1);
    EXPECT_EQ(s.delPictures, 1);
}

TEST(ConvertOptions, UnsetOptionsKeepTheSettingsFileValues) {
    ConvertSettings fromFile;
    // These values stand for a settings file. Only delGraphics is named on the command line below,
    // so an override that wrote its default for an unnamed option would show up here.
    fromFile.pageRange = 1;
    fromFile.startPage = 3;
    fromFile.endPage = 9;
    fromFile.pageZoom = 120;
    fromFile.delPictures = 1;
    ConvertSettings s = settingsFrom({"--delete-graphics", "yes", "x.pdf"}, fromFile);
    EXPECT_EQ(s.pageRange, 1);
    EXPECT_EQ(s.startPage, 3);
    EXPECT_EQ(s.endPage, 9);
    EXPECT_EQ(s.pageZoom, 120);
    EXPECT_EQ(s.delPictures, 1);
    EXPECT_EQ(s.delGraphics, 1);
}

TEST(ConvertOptions, PageRanges) {
    struct Case {
        std::vector<std::string> arguments;
        int pageRange, startPage, endPage;
    };
    // The base already selects pages 2 to 4, so "--all-pages" has to switch pageRange from 1 to 0
    // to pass, and a range option has to replace both ends: "5-" must give 5 to INT_MAX, not 5 to
    // 4.
    ConvertSettings selected;
    selected.pageRange = 1;
    selected.startPage = 2;
    selected.endPage = 4;
    const Case cases[] = {
        {{"--pages", "3-7"}, 1, 3, 7},
        {{"--pages=5-"}, 1, 5, INT_MAX},
        {{"--pages", "4"}, 1, 4, 4},
        {{"--all-pages"}, 0, 2, 4},              // the file's range stays, but is not used
        {{"--pages", "3-7", "--all-pages"}, 0, 3, 7},  // the later option wins
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // An input is needed in each row because a command line without one is itself a usage
        // error.
        arguments.push_back("f.pdf");
        ConvertSettings s = settingsFrom(arguments, selected);
        EXPECT_EQ(s.pageRange, c.pageRange) << c.arguments[0];
        EXPECT_EQ(s.startPage, c.startPage) << c.arguments[0];
        EXPECT_EQ(s.endPage, c.endPage) << c.arguments[0];
    }
}

TEST(ConvertOptions, InputsFlagsAndPasswordSources) {
    // Inputs and options may be interleaved. "list.tsv" is consumed as the value of the option
    // before it and must not appear among the inputs, and after "--" even a name starting with
    // dashes is an input.
    ParsedOptions parsed = parseConvertOptions({"a.pdf", "--rtf-only", "folder", "--open", "-q", "--password-list",
                                                "list.tsv", "--password-file=pw.txt", "--", "--odd-name.pdf"});
    ASSERT_EQ(parsed.error, "");
    const ConvertOptions& o = parsed.options;
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.pdf", "folder", "--odd-name.pdf"}));
    // "--rtf-only" has no flag of its own to read here; it arrives as an override of the output
    // format, so it shows only once applied to settings.
    EXPECT_EQ(applyOverrides({}, o.overrides).outputFormat, static_cast<int>(OutputFormat::Rtf));
    EXPECT_TRUE(o.openResult);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.passwordList.value_or(""), "list.tsv");
    EXPECT_EQ(o.passwordFile.value_or(""), "pw.txt");
    EXPECT_FALSE(o.askPassword);

    ParsedOptions defaults = parseConvertOptions({"a.pdf"});
    EXPECT_FALSE(defaults.options.openResult);  // the console opens nothing unless asked
    EXPECT_TRUE(defaults.options.overrides.empty());
    EXPECT_EQ(defaults.options.jobs, 0) << "0: one job per core";
    EXPECT_FALSE(defaults.options.shard);
    EXPECT_FALSE(defaults.options.reportFile);
}

TEST(ConvertOptions, FormatJobsShardAndReport) {
    struct Case {
        std::vector<std::string> arguments;
        OutputFormat format;
    };
    // Odt is the base because no row asks for it by option: a row whose override was lost would
    // come out as Odt and fail.
    ConvertSettings fromFile;
    fromFile.outputFormat = static_cast<int>(OutputFormat::Odt);
    const Case cases[] = {
        {{}, OutputFormat::Odt},  // the settings file's
        {{"--format", "docx"}, OutputFormat::Docx},
        {{"--format=doc"}, OutputFormat::Doc},
        {{"--format", "rtf"}, OutputFormat::Rtf},
        {{"--rtf-only"}, OutputFormat::Rtf},
        {{"--rtf-only", "--format", "docx"}, OutputFormat::Docx},  // the later option wins
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("f.pdf");
        // The first row has no arguments, so indexing element 0 for the failure message would read
        // past the end of an empty vector.
        EXPECT_EQ(outputFormatFromSetting(settingsFrom(arguments, fromFile).outputFormat), c.format)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }

    ParsedOptions parsed = parseConvertOptions({"--jobs", "3", "--shard=2/5", "--report", "out.jsonl", "f.pdf"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.jobs, 3);
    // Fatal, because the next two lines dereference the shard.
    ASSERT_TRUE(parsed.options.shard);
    // The index stays counted from 1 as typed: "2/5" gives index 2 and count 5.
    EXPECT_EQ(parsed.options.shard->index, 2);
    EXPECT_EQ(parsed.options.shard->count, 5);
    EXPECT_EQ(parsed.options.reportFile.value_or(""), "out.jsonl");
    EXPECT_TRUE(parsed.options.overrides.empty()) << "--jobs is no setting of the conversion";
}

TEST(ConvertOptions, UsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        const char* errorPart;
    };
    // Numeric rows sit on or just past a limit: zoom 0 and jobs 0 lie below the minimum of 1, and
    // shard 4/3 exceeds its own count. "-1" after "--character-space" must be read as that
    // option's value, not as another option, to get the range message.
    const Case cases[] = {
        {{}, "no PDF file or folder"},
        {{"--zoom", "0", "a.pdf"}, "--zoom needs a whole number from 1 to 1000"},
        {{"--zoom", "12x", "a.pdf"}, "not '12x'"},
        {{"--zoom"}, "--zoom needs a value"},
        {{"--character-space", "-1", "a.pdf"}, "of at least 0"},
        {{"--text-box", "maybe", "a.pdf"}, "yes or no"},
        {{"--pages", "7-3", "a.pdf"}, "FIRST-LAST"},
        {{"--pages", "0", "a.pdf"}, "FIRST-LAST"},
        {{"--pages", "x-", "a.pdf"}, "FIRST-LAST"},
        {{"--password", "secret", "a.pdf"}, "unknown option '--password'"},
        {{"--user-password=secret", "a.pdf"}, "unknown option '--user-password'"},
        {{"--rtf-only=yes", "a.pdf"}, "takes no value"},
        {{"--format", "pdf", "a.pdf"}, "doc, docx, odt or rtf"},
        {{"--format", "DOCX", "a.pdf"}, "doc, docx, odt or rtf"},
        {{"--jobs", "0", "a.pdf"}, "--jobs needs a whole number from 1 to 256"},
        {{"--shard", "0/3", "a.pdf"}, "K/N"},
        {{"--shard", "4/3", "a.pdf"}, "K/N"},
        {{"--shard", "3", "a.pdf"}, "K/N"},
        {{"--shard", "1/0", "a.pdf"}, "K/N"},
        {{"--report", "", "a.pdf"}, "--report needs a file name"},
        {{"--password-file", "p", "--ask-password", "a.pdf"}, "cannot be used together"},
        {{"--password-file", "-", "--password-list", "-", "a.pdf"}, "standard input"},
    };
    for (const auto& c : cases) {
        ParsedOptions parsed = parseConvertOptions(c.arguments);
        // No errorPart is empty, so a command line that is wrongly accepted leaves an empty error,
        // the search finds nothing and the row fails.
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
        // An unknown option's value is never echoed: it may be a password typed by mistake.
        EXPECT_EQ(parsed.error.find("secret"), std::string::npos);
    }
}

TEST(ConvertOptions, HelpNamesEveryOption) {
    std::string help = convertHelpText();
    for (const char* option : {"--pages", "--all-pages", "--zoom", "--character-space", "--text-box", "--auto-merge",
                               "--delete-line-breaks", "--auto-process-spaces", "--delete-graphics",
                               "--delete-pictures", "--settings", "--password-file", "--password-list",
                               "--ask-password", "--rtf-only", "--format", "--jobs", "--shard", "--report", "--open",
                               "--quiet", "--help", "Exit status", "130",
                               "Settings.ini"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // Asking for help needs no input: neither call names a file, and "-h" must still give no
    // error, unlike the empty command line among the usage errors.
    EXPECT_TRUE(parseConvertOptions({"--help"}).options.help);
    EXPECT_EQ(parseConvertOptions({"-h"}).error, "");
}

}  // namespace
}  // namespace quillmark::cli

/*
 * Turns the arguments of the convert command into options and builds its help text, both from the
 * one table kOptions. parseConvertOptions walks the arguments once, looks up each option with
 * findOption and passes its value to applyOption, which stores it or returns an error text that
 * ends the parse. Options that change a conversion setting are not applied at once but queued as
 * overrides. applyOptions lays them over a ConvertSettings afterwards, in command-line order, so
 * the caller can first load the settings from the file that --settings names.
 */
#include "cli/convert_options.h"

#include <charconv>
#include <climits>
#include <cctype>
#include <sstream>

#include "settings/output_format.h"

namespace quillmark::cli {
namespace {

// The kind decides how applyOption reads the value. Flag also stands apart in parseConvertOptions,
// which refuses it a value and demands one for the other kinds. A new kind needs its own case in
// applyOption: falling out of the switch there returns an empty string, which counts as success.
enum class Kind {
    Flag,      // no value
    Number,    // a decimal integer within [minimum, maximum]
    YesNo,     // yes/no, true/false, on/off, 1/0
    Pages,     // FIRST-LAST, FIRST- or N
    Path,      // a file name
    Format,    // an output format's name
    Shard,     // K/N
    Languages, // Tesseract's language names joined by +
};

// One row serves the parser and the help text alike, so a new row is recognised and listed at
// once. It may still need code: Flag and Path options are told apart by name in applyOption, and
// one whose name is not tested there would be accepted without effect.
struct OptionSpec {
    const char* name;
    const char* valueName;  // in the help text; null for a flag
    Kind kind;
    // A pointer to the int member the option sets, also used by --format. It is null where
    // applyOption stores the value elsewhere, as for --jobs. A Number or YesNo row with a null
    // field needs such a branch of its own, because applyOverrides later dereferences the pointer.
    int ConvertSettings::*field;  // Number and YesNo options set this field
    // Both bounds are inclusive, and applyOption checks them for Number options only.
    int minimum;
    int maximum;
    const char* help;
    const char* group;
};

// As the largest int, it can never be exceeded by a parsed number, so the upper check always
// passes. applyOption also compares against it to word the error as \"of at least\" instead of
// giving a range.
constexpr int kNoLimit = INT_MAX;

// Every option, in the order --help lists them.
const OptionSpec kOptions[] = {
    {"--pages", "FIRST-LAST", Kind::Pages, nullptr, 0, 0,
     "convert only these pages of each file (\"3-7\", \"5-\" to the end, \"4\" alone); a range past the end "
     "of a file stops at its last page, a range that starts past it ends the run with a message",
     "Pages and zoom"},
    {"--all-pages", nullptr, Kind::Flag, nullptr, 0, 0, "convert every page (the default unless Settings.ini selects a range)",
     "Pages and zoom"},
    {"--zoom", "PERCENT", Kind::Number, &ConvertSettings::pageZoom, 1, 1000, "page zoom in percent (Settings.ini default 100)",
     "Pages and zoom"},
    {"--character-space", "N", Kind::Number, &ConvertSettings::characterSpace, 0, kNoLimit,
     "space between characters in pixels (default 100)", "Character options"},
    {"--text-box", "yes|no", Kind::YesNo, &ConvertSettings::useTextBox, 0, 1,
     "place text in text boxes that fix its position (default yes)", "Character options"},
    {"--auto-merge", "yes|no", Kind::YesNo, &ConvertSettings::autoMerge, 0, 1, "merge nearby text blocks (default yes)",
     "Character options"},
    {"--delete-line-breaks", "yes|no", Kind::YesNo, &ConvertSettings::delLineBreaks, 0, 1,
     "delete line breaks inside a text block (default no)", "Character options"},
    {"--auto-process-spaces", "yes|no", Kind::YesNo, &ConvertSettings::autoProcessSpaces, 0, 1,
     "process spaces automatically (default yes)", "Character options"},
    {"--delete-graphics", "yes|no", Kind::YesNo, &ConvertSettings::delGraphics, 0, 1,
     "drop all vector graphics: lines, fills and the like (default no)", "Graphics options"},
    {"--delete-pictures", "yes|no", Kind::YesNo, &ConvertSettings::delPictures, 0, 1, "drop all pictures (default no)",
     "Graphics options"},
    {"--jobs", "N", Kind::Number, nullptr, 1, 256,
     "convert up to N files at once, each in a worker process of its own with its own LibreOffice instance "
     "(default: the number of processor cores; for .doc and .odt, one more than one only for every "
     "megabyte of PDF files, as each starts LibreOffice)",
     "Batches"},
    {"--shard", "K/N", Kind::Shard, nullptr, 0, 0,
     "convert only the K-th (1 to N) of N shares of the files found: a file's share follows from its path "
     "relative to the folder argument it was found in (its name as given for a file argument), so N runs "
     "with K = 1..N on any machines convert every file exactly once",
     "Batches"},
    {"--ocr", "yes|no", Kind::YesNo, &ConvertSettings::recogniseScans, 0, 1,
     "recognise the text of scanned pages that have none (a picture covering the page), with Tesseract "
     "(default yes)",
     "Scanned pages"},
    {"--ocr-lang", "LANGS", Kind::Languages, nullptr, 0, 0,
     "the languages to recognise, Tesseract's names joined by + (\"deu+eng\"; default: the locale's "
     "language and English); a language whose data is not installed falls back to eng",
     "Scanned pages"},
    {"--keep-scans", "yes|no", Kind::YesNo, &ConvertSettings::keepScans, 0, 1,
     "where text sits in text boxes, a scan with text (recognised or its own invisible text layer) keeps "
     "its look and lies over its text; no: the text alone takes the scan's place (flowing text always does; "
     "default yes)",
     "Scanned pages"},
    {"--settings", "FILE", Kind::Path, nullptr, 0, 0,
     "take the defaults of the options above from FILE instead of the desktop program's Settings.ini "
     "(it is only read)",
     "Settings"},
    {"--password-file", "FILE", Kind::Path, nullptr, 0, 0,
     "passwords for every file: the first line is the owner password, the second the user password; "
     "\"-\" reads them from standard input",
     "Passwords (never taken from the command line, where other users can read them)"},
    {"--password-list", "FILE", Kind::Path, nullptr, 0, 0,
     "tab-separated lines PATH, OWNER, USER: the passwords of the files named (paths as on the command line, "
     "relative to the current folder; blank lines and lines starting with # are ignored); other files use "
     "--password-file or --ask-password, or none",
     "Passwords (never taken from the command line, where other users can read them)"},
    {"--ask-password", nullptr, Kind::Flag, nullptr, 0, 0,
     "ask for an owner and a user password on the terminal, without echo, and use them for every file "
     "the list does not name",
     "Passwords (never taken from the command line, where other users can read them)"},
    {"--format", "doc|docx|odt|rtf", Kind::Format, &ConvertSettings::outputFormat, 0, 0,
     "the kind of document each file.pdf becomes beside it: doc (Word 97-2003) and odt (OpenDocument text) are "
     "saved by LibreOffice from the companion writer's RTF; docx (Word) is written by the companion writer "
     "\"docx\" without an office suite; rtf keeps the RTF itself (Settings.ini default doc)",
     "Output"},
    {"--rtf-only", nullptr, Kind::Flag, nullptr, 0, 0, "the same as --format rtf (no LibreOffice)", "Output"},
    {"--open", nullptr, Kind::Flag, nullptr, 0, 0,
     "when finished, open the single document, or the folder of the first one when there are several "
     "(off by default)",
     "Output"},
    {"--quiet", nullptr, Kind::Flag, nullptr, 0, 0, "no progress display (messages and the summary still appear)",
     "Output"},
    {"--report", "FILE", Kind::Path, nullptr, 0, 0,
     "write one JSON object per line to FILE for every file of the run, as its outcome is final: "
     "{\"path\", \"status\" (converted, skipped, failed or stopped), \"reason\", \"pages\", \"seconds\", "
     "\"output\"}; a path that is not UTF-8 has U+FFFD for its bad bytes there and its exact bytes in hexadecimal "
     "in \"path_hex\" or \"output_hex\". FILE is replaced; it may be neither a file of the run nor a PDF file, and "
     "a report that cannot be written fails the run",
     "Output"},
    {"--help", nullptr, Kind::Flag, nullptr, 0, 0, "print this help and exit", "Output"},
};

// Names must match exactly; there are no abbreviations. The short forms lead to the row of the
// long name, so applyOption sees \"--help\" even when \"-h\" was typed. The pointer stays valid
// because the table is static, and null means an unknown option.
const OptionSpec* findOption(const std::string& name) {
    for (const auto& option : kOptions) {
        if (name == option.name) return &option;
    }
    if (name == "-h") return findOption("--help");
    if (name == "-q") return findOption("--quiet");
    return nullptr;
}

// Accepts a decimal integer that fills the whole text. \"12a\" fails because reading stops before
// the end, \"99999999999\" because it does not fit an int, and \"+5\" or \" 5\" because from_chars
// takes neither a plus sign nor leading space. A minus sign is accepted, so callers check the
// range themselves.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [pointer, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || pointer != end || text.empty()) return std::nullopt;
    return value;
}

// The comparison is exact, so \"Yes\" is refused. The answer is 1 or 0 rather than a bool because
// the settings fields it ends up in are ints; an empty optional means the word was not recognised.
std::optional<int> parseYesNo(const std::string& text) {
    for (const char* yes : {"yes", "true", "on", "1"}) {
        if (text == yes) return 1;
    }
    for (const char* no : {"no", "false", "off", "0"}) {
        if (text == no) return 0;
    }
    return std::nullopt;
}

// "3-7", "5-" (to the end) or "4" (that page alone).
bool parsePages(const std::string& text, int& first, int& last) {
    // The first dash splits the text. \"-5\" therefore has an empty first part and is refused, and
    // \"3-7-9\" leaves \"7-9\" as the second part, which is not a number.
    std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        auto page = parseInt(text);
        if (!page || *page < 1) return false;
        first = last = *page;
        return true;
    }
    auto from = parseInt(text.substr(0, dash));
    if (!from || *from < 1) return false;
    std::string rest = text.substr(dash + 1);
    if (rest.empty()) {
        first = *from;
        // The file's length is not known while parsing, so an open end is stored as the largest
        // int.
        last = INT_MAX;
        return true;
    }
    auto to = parseInt(rest);
    // The first page is at least 1 by now, so this one test also rules out a last page of zero or
    // less. \"7-3\" is refused and \"4-4\" means page 4 alone.
    if (!to || *to < *from) return false;
    first = *from;
    last = *to;
    return true;
}

std::optional<Shard> parseShard(const std::string& text) {
    std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::optional<int> index = parseInt(text.substr(0, slash));
    std::optional<int> count = parseInt(text.substr(slash + 1));
    // \"2/4\" gives share 2 of 4, while \"0/4\", \"5/4\" and \"1/0\" are refused. A second slash
    // fails as well, since \"4/1\" is not a number.
    if (!index || !count || *count < 1 || *index < 1 || *index > *count) return std::nullopt;
    return Shard{*index, *count};
}

// Stores one option's value in options and returns an empty string, or returns the message to show
// and stores nothing for that option. The value is empty for flags. Messages use the name from the
// table row.
std::string applyOption(const OptionSpec& option, const std::string& value, ConvertOptions& options) {
    const std::string name = option.name;
    switch (option.kind) {
    case Kind::Flag:
        // Queued like any other override, so the order on the command line decides: --all-pages
        // after --pages converts all pages, and --pages after --all-pages brings the range back.
        if (name == "--all-pages") options.overrides.push_back({&ConvertSettings::pageRange, 0});
        if (name == "--ask-password") options.askPassword = true;
        if (name == "--rtf-only") {
            options.overrides.push_back({&ConvertSettings::outputFormat, static_cast<int>(OutputFormat::Rtf)});
        }
        if (name == "--open") options.openResult = true;
        if (name == "--quiet") options.quiet = true;
        if (name == "--help") options.help = true;
        return {};
    case Kind::Number: {
        auto number = parseInt(value);
        if (!number || *number < option.minimum || *number > option.maximum) {
            std::ostringstream error;
            error << name << " needs a whole number";
            if (option.maximum == kNoLimit) {
                error << " of at least " << option.minimum;
            } else {
                error << " from " << option.minimum << " to " << option.maximum;
            }
            error << ", not '" << value << "'";
            return error.str();
        }
        // The number of jobs belongs to the run and not to the conversion settings. This test has
        // to come before the override is queued, because the row's field is null.
        if (name == "--jobs") {
            options.jobs = *number;
        } else {
            options.overrides.push_back({option.field, *number});
        }
        return {};
    }
    case Kind::Format: {
        std::optional<OutputFormat> format = outputFormatNamed(value);
        if (!format) return name + " needs doc, docx, odt or rtf, not '" + value + "'";
        options.overrides.push_back({option.field, static_cast<int>(*format)});
        return {};
    }
    case Kind::Shard: {
        std::optional<Shard> shard = parseShard(value);
        if (!shard) return name + " needs K/N with 1 <= K <= N, not '" + value + "'";
        options.shard = *shard;
        return {};
    }
    case Kind::YesNo: {
        auto flag = parseYesNo(value);
        if (!flag) return name + " needs yes or no, not '" + value + "'";
        options.overrides.push_back({option.field, *flag});
        return {};
    }
    case Kind::Pages: {
        int first = 0;
        int last = 0;
        if (!parsePages(value, first, last)) {
            return name + " needs FIRST-LAST, FIRST- or a page number (pages count from 1), not '" + value + "'";
        }
        // The three overrides belong together: the first switches the range on and the others give
        // its ends. \"3-7\" queues 1, 3 and 7; \"4\" queues 1, 4 and 4. Nothing is queued when the
        // text does not parse.
        options.overrides.push_back({&ConvertSettings::pageRange, 1});
        options.overrides.push_back({&ConvertSettings::startPage, first});
        options.overrides.push_back({&ConvertSettings::endPage, last});
        return {};
    }
    case Kind::Path:
        // An empty name can come from \"--report=\" or from an empty argument. A lone \"-\" passes
        // here like any other name, and parseConvertOptions later looks at it for the two password
        // sources.
        if (value.empty()) return name + " needs a file name";
        if (name == "--settings") options.settingsFile = value;
        if (name == "--password-file") options.passwordFile = value;
        if (name == "--password-list") options.passwordList = value;
        if (name == "--report") options.reportFile = value;
        return {};
    case Kind::Languages:
        // Refuses empty names in the list: nothing at all, a plus sign at either end, or two in a
        // row. The loop below then limits the characters, so \"chi_sim+eng\" passes while a space,
        // a dash or a slash does not.
        if (value.empty() || value.front() == '+' || value.back() == '+' || value.find("++") != std::string::npos) {
            return name + " needs Tesseract's language names joined by + (\"deu+eng\"), not '" + value + "'";
        }
        for (char c : value) {
            // The cast matters: isalnum has undefined behaviour for a negative char, which a byte
            // of a non-ASCII letter can be.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '+') {
                return name + " needs Tesseract's language names joined by + (\"deu+eng\"), not '" + value + "'";
            }
        }
        options.ocrLanguages = value;
        return {};
    }
    return {};
}

}  // namespace

// Stops at the first error and reports it in parsed.error; the options stored up to then remain in
// the result, so a caller has to check the error first. An empty error means the options are
// complete or help was asked for.
ParsedOptions parseConvertOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    ConvertOptions& options = parsed.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone \"-\" count as inputs. After \"--\" everything does, which
        // is how a file named \"-x.pdf\" can be given.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only long options take the \"name=value\" form. The split is at the first equals sign,
        // so \"--report=a=b\" names the file \"a=b\", and \"--report=\" has an empty value, which
        // differs from having none.
        if (std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionSpec* option = findOption(name);
        if (!option) {
            parsed.error = "unknown option '" + name + "'";
            return parsed;
        }
        if (option->kind == Kind::Flag) {
            if (value) {
                parsed.error = name + " takes no value";
                return parsed;
            }
        } else if (!value) {
            if (i + 1 >= arguments.size()) {
                parsed.error = name + " needs a value (" + option->valueName + ")";
                return parsed;
            }
            // The next argument is taken as it stands, even when it starts with a dash;
            // \"--password-file -\" relies on that. Advancing i keeps the loop from reading it
            // again as an input or option.
            value = arguments[++i];
        }
        parsed.error = applyOption(*option, value.value_or(""), options);
        if (!parsed.error.empty()) return parsed;
    }
    // Comes before the checks below so that --help works without any input. An error found in the
    // loop has already returned, so a wrong option is reported even beside --help.
    if (options.help) return parsed;
    // These checks need the whole command line, since the options may come in either order. They
    // form one chain, so a single message is reported.
    if (options.passwordFile && options.askPassword) {
        parsed.error = "--password-file and --ask-password cannot be used together";
    } else if (options.passwordFile && options.passwordList && *options.passwordFile == "-" &&
               *options.passwordList == "-") {
        parsed.error = "standard input can hold only one of the password sources";
    } else if (options.inputs.empty()) {
        parsed.error = "no PDF file or folder given";
    }
    return parsed;
}

// Works in list order, so the last override of a field wins: \"--format docx --rtf-only\" ends
// with rtf. The settings come by value, which leaves the caller's own copy unchanged. Each field
// pointer must be non-null.
ConvertSettings applyOverrides(ConvertSettings settings, const std::vector<SettingOverride>& overrides) {
    for (const auto& change : overrides) settings.*change.field = change.value;
    return settings;
}

ConvertSettings applyOptions(ConvertSettings settings, const ConvertOptions& options) {
    settings = applyOverrides(std::move(settings), options.overrides);
    // The languages are text, so they cannot travel in the override list, whose entries set int
    // members. Without --ocr-lang the value already in the settings stays.
    if (options.ocrLanguages) settings.ocrLanguages = *options.ocrLanguages;
    return settings;
}

std::string convertHelpText() {
    std::ostringstream text;
    text << "usage: quillmark-cli convert [OPTIONS] PDF-or-FOLDER...\n"
            "\n"
            "Converts PDF files into Word documents. Each file.pdf becomes file.doc in its own folder (only the\n"
            "last extension is replaced: a.b.pdf gives a.b.doc; --format chooses .docx, .odt or .rtf instead):\n"
            "every page is laid out into positioned text, pictures and lines, written as RTF by the companion\n"
            "writer and saved as \".doc\" by LibreOffice running headless (a .docx is written directly). A FOLDER is searched with every folder below it for files whose name ends in\n"
            "\".pdf\" in any case, taken folder by folder (a folder's own files, then each subfolder) in the\n"
            "order a file manager shows names (f2 before f10); a file named twice, or met through a link and\n"
            "under its own name, is converted once. Files that cannot be opened (a wrong password, a damaged\n"
            "file, not a PDF, not a regular file such as a named pipe) are skipped.\n"
            "\n"
            "The options default to the values in Settings.ini, the file the desktop program keeps (its \"Open\n"
            "Results\" value does not apply here: see --open): beside the programs when their folder is writable\n"
            "(a build tree, a portable copy), otherwise $XDG_CONFIG_HOME/quillmark/Settings.ini (by default\n"
            "~/.config/quillmark/), begun from the program folder's Settings.ini on first use.\n";
    const char* group = "";
    for (const auto& option : kOptions) {
        // A heading is printed whenever the group differs from that of the row before, so rows of
        // one group must stand together in kOptions or their heading appears twice. The
        // std::string makes this a comparison of text and not of pointers.
        if (std::string(group) != option.group) {
            group = option.group;
            text << "\n" << group << ":\n";
        }
        // The value name is null for flags and must be tested before it is joined to the text.
        std::string left = std::string("  ") + option.name + (option.valueName ? std::string(" ") + option.valueName : "");
        if (std::string(option.name) == "--help") left = "  -h, --help";
        if (std::string(option.name) == "--quiet") left = "  -q, --quiet";
        text << left << "\n";
        // Wrap the description at about 96 columns, indented under the option.
        std::istringstream words(option.help);
        std::string word;
        std::string line = "      ";
        while (words >> word) {
            // The limit is 100 characters, counting the joining space: a line of 95 still takes a
            // word of 4, but one of 5 starts a new line. A size above 6 means the line holds more
            // than its indent, so an overlong word gets its own line without an empty one before
            // it.
            if (line.size() + word.size() + 1 > 100 && line.size() > 6) {
                text << line << "\n";
                line = "      ";
            }
            line += (line.size() > 6 ? " " : "") + word;
        }
        text << line << "\n";
    }
    text << "\n"
            "Progress goes to standard error: a live bar on a terminal, plain lines otherwise; so do the run's\n"
            "messages and the summary of what was converted, failed or skipped. Standard output lists each\n"
            "document produced, one path per line.\n"
            "\n"
            "Ctrl+C (or SIGTERM) stops the conversion at once, in the page loop, the companion writer or the\n"
            "office phase: nothing half-made is left, documents already saved stay, RTF files still waiting\n"
            "for the office phase are removed. A second Ctrl+C ends the program at once; the office suite is\n"
            "then ended by a watchdog and the next run removes the working files left (\".~qm-...\").\n"
            "\n"
            "A user's own file.tmp beside the PDF is never touched, nor file.rtf unless it is the document\n"
            "(--format rtf); the document is replaced only once the new one is complete, and never while an\n"
            "office program has it open (its lock file beside it: .~lock.file.doc# or Word's ~$file.doc). Two\n"
            "inputs that would write one document are converted once, the other reported as skipped; with\n"
            "--shard they fall in one share.\n"
            "\n"
            "Batches: --jobs runs several worker processes on this machine; beyond one machine, run one\n"
            "quillmark-cli per --shard K/N (GNU parallel, a Slurm job array, a Kubernetes indexed Job) and\n"
            "collect the --report files; the exit status and report of each run say what to retry.\n"
            "\n"
            "Exit status: 0 every file was converted; 1 some file failed or was skipped, nothing was found to\n"
            "convert, or the report could not be written; 2 the command line is wrong; 130 stopped by Ctrl+C\n"
            "(143 by SIGTERM).\n"
            "\n"
            "Environment: QUILLMARK_CODEPAGE, the 8-bit code page of passwords and texts (default UTF-8).\n";
    return text.str();
}

}  // namespace quillmark::cli

/*
 * Checks the line format in which a parent process and its workers talk: what an encoder writes
 * goes back through its decoder and must give the same values. Fields are separated by tabs and a
 * message ends with a newline, so text holding those characters has to be escaped. The decoders
 * take a line without its newline, as std::getline delivers it, which is why the tests cut off the
 * last character first. Damaged lines must decode to an empty optional.
 */
#include "batch/worker_messages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillmark {
namespace {

TEST(WorkerMessages, EveryKindComesBackAsSentWhateverTheTextHolds) {
    FileReport finished;
    finished.result = FileResult::OfficeFailed;
    finished.pageCount = 12;
    finished.pagesConverted = 11;
    finished.seconds = 3.25;
    // Holds a real tab, a real newline and also a backslash followed by the letter n. Unescaping
    // has to go from left to right, or that last pair would turn into a newline.
    finished.outputPath = "/tmp/a\tb\\n/line\nbreak.rtf";
    finished.reason = "the office suite did not save it: \\ \r\n";
    finished.pagesRecognised = 5;
    finished.recognitionFailedPages = {2, 17};
    finished.recognitionProblem = "no text\trecognition";
    // The last sample sends a default report, so empty strings and an empty page list have to
    // survive the trip too.
    const WorkerMessage messages[] = {
        {WorkerMessage::Kind::Claimed, 7, 0, {}, {}},
        {WorkerMessage::Kind::Started, 0, 3000, {}, {}},
        {WorkerMessage::Kind::PageProgress, 3, 25, "Page 3 of 12, 25%\t\\", {}},
        {WorkerMessage::Kind::Finished, 41, 0, {}, finished},
        {WorkerMessage::Kind::Finished, 2, 0, {}, FileReport{}},
    };
    for (const WorkerMessage& sent : messages) {
        const std::string line = encodeWorkerMessage(sent);
        // An empty line would pass the next check: find gives npos, and size() - 1 wraps round to
        // the same value.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per message: " << line;
        std::optional<WorkerMessage> back = decodeWorkerMessage(line.substr(0, line.size() - 1));
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->kind, sent.kind);
        EXPECT_EQ(back->entry, sent.entry);
        // The two other kinds are not held to these fields. In the PageProgress sample pageCount
        // is 25, the percentage its text names, not a number of pages.
        if (sent.kind == WorkerMessage::Kind::Started || sent.kind == WorkerMessage::Kind::PageProgress) {
            EXPECT_EQ(back->pageCount, sent.pageCount);
            EXPECT_EQ(back->text, sent.text);
        }
        if (sent.kind == WorkerMessage::Kind::Finished) {
            EXPECT_EQ(back->report.result, sent.report.result);
            EXPECT_EQ(back->report.pageCount, sent.report.pageCount);
            EXPECT_EQ(back->report.pagesConverted, sent.report.pagesConverted);
            EXPECT_DOUBLE_EQ(back->report.seconds, sent.report.seconds);
            EXPECT_EQ(back->report.outputPath, sent.report.outputPath);
            EXPECT_EQ(back->report.reason, sent.report.reason);
            EXPECT_EQ(back->report.pagesRecognised, sent.report.pagesRecognised);
            EXPECT_EQ(back->report.recognitionFailedPages, sent.report.recognitionFailedPages);
            EXPECT_EQ(back->report.recognitionProblem, sent.report.recognitionProblem);
        }
    }
}

TEST(WorkerMessages, DamagedLinesAreNoMessages) {
    // The lines lack a field, have one too many, hold text or a minus sign where a plain number
    // belongs, or start with an unknown keyword. Both lines with eleven fields are spoiled in one
    // place: 3,x in the page list, and many in place of a number.
    for (const char* line : {"", "claimed", "page\t1\t50", "page\tx\t50\ttext", "claimed\t", "claimed\t-1", "claimed\tx", "claimed\t1\t2", "started\t1",
                             "started\t1\tmany", "finished\t1\t0\t1\t1\t0.5\tout", "finished\t1\t99\t1\t1\t0.5\tout\t",
                             "finished\t1\t0\t1\t1\t0.5\tbad\\escape\t",
                             "finished\t1\t0\t1\t1\t0.5\tout\t\t0\t3,x\t", "finished\t1\t0\t1\t1\t0.5\tout\t\tmany\t\t", "hello\t1"}) {
        EXPECT_FALSE(decodeWorkerMessage(line)) << line;
    }
}

TEST(WorkerMessages, RequestsAnswersAndTheRunComeBackAsSent) {
    const WorkerRequest requests[] = {
        {WorkerRequest::Kind::Claim, 0, {}},
        {WorkerRequest::Kind::EndClaims, 0, {}},
        {WorkerRequest::Kind::Settings, 0, {}},
        {WorkerRequest::Kind::Passwords, 12, {}},
        {WorkerRequest::Kind::RunMessage, 0, "The 'a\tb\n.pdf' file only contain 2 pages\\"},
    };
    // Row and text are compared for every kind, so a request that carries neither must come back
    // with row 0 and an empty text.
    for (const WorkerRequest& sent : requests) {
        const std::string line = encodeWorkerRequest(sent);
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
        std::optional<WorkerRequest> back = decodeWorkerRequest(line.substr(0, line.size() - 1));
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->kind, sent.kind);
        EXPECT_EQ(back->row, sent.row);
        EXPECT_EQ(back->text, sent.text);
        EXPECT_FALSE(decodeWorkerMessage(line.substr(0, line.size() - 1))) << "a request is no report: " << line;
    }

    const std::vector<ConversionEntry> entries = {{"/a/one.pdf", 3}, {"/b/tab\there\nnewline\\.pdf", 1}};
    const std::string run = encodeRunLines(entries, true);
    // The run is a header line and then one line per entry. A newline left unescaped in the second
    // path would split that entry in two and shift what follows.
    std::istringstream lines(run);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The header carries the number of entries and the flag given to encodeRunLines, here 2 and
    // true.
    EXPECT_EQ(decodeRunHeader(line), std::make_optional(std::make_pair(std::size_t{2}, true)));
    for (const ConversionEntry& entry : entries) {
        ASSERT_TRUE(std::getline(lines, line));
        std::optional<ConversionEntry> back = decodeRunEntry(line);
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->path, entry.path);
        EXPECT_EQ(back->row, entry.row);
    }
    EXPECT_FALSE(std::getline(lines, line));
    // A run of no entries is valid, and the word settings in the last field stands for a false
    // flag.
    EXPECT_EQ(decodeRunHeader("run\t0\tsettings"), std::make_optional(std::make_pair(std::size_t{0}, false)));

    // The two layers of optional mean different things: the outer one says whether the line could
    // be decoded, the inner one whether it names an entry. An empty inner value is a proper
    // answer, and index 0 must not be mistaken for it.
    for (std::optional<std::size_t> entry : {std::optional<std::size_t>(), std::optional<std::size_t>(0),
                                            std::optional<std::size_t>(123456)}) {
        const std::string answer = encodeClaimAnswer(entry);
        // make_optional adds a layer round entry, whereas std::optional{entry} would merely copy
        // it.
        EXPECT_EQ(decodeClaimAnswer(answer.substr(0, answer.size() - 1)), std::make_optional(entry)) << answer;
    }

    ConvertSettings settings;
    settings.pageRange = 1;
    settings.startPage = 3;
    settings.endPage = 9;
    settings.pageZoom = 150;
    settings.characterSpace = 77;
    settings.useTextBox = 0;
    settings.delPictures = 1;
    settings.outputFormat = 1;
    settings.keepScans = 0;
    settings.ocrLanguages = "deu+eng";
    settings.defaultUserPassword = "never sent";
    const std::string settingsLine = encodeSettingsAnswer(settings);
    EXPECT_EQ(settingsLine.find("never sent"), std::string::npos) << "default passwords stay with the parent";
    std::optional<ConvertSettings> settingsBack = decodeSettingsAnswer(settingsLine.substr(0, settingsLine.size() - 1));
    ASSERT_TRUE(settingsBack);
    settings.defaultUserPassword.clear();
    // Comparing two encoded lines covers the sent fields at once. A field the encoder dropped
    // would be missing from both, so two are also checked by value below.
    EXPECT_EQ(encodeSettingsAnswer(*settingsBack), encodeSettingsAnswer(settings));
    EXPECT_EQ(settingsBack->startPage, 3);
    EXPECT_EQ(settingsBack->ocrLanguages, "deu+eng");

    // The owner password ends in a backslash, right before the tab that separates it from the user
    // password. Unescaped, it would read as the start of an escape together with that tab.
    const RowPasswords passwords{"own\ter\\", "us\ner\r"};
    const std::string passwordLine = encodePasswordsAnswer(passwords);
    std::optional<RowPasswords> passwordsBack = decodePasswordsAnswer(passwordLine.substr(0, passwordLine.size() - 1));
    ASSERT_TRUE(passwordsBack);
    EXPECT_EQ(passwordsBack->owner, passwords.owner);
    EXPECT_EQ(passwordsBack->user, passwords.user);
}

TEST(WorkerMessages, DamagedRequestsAndAnswersAreRefused) {
    // A claim takes no argument, and a password request needs a numeric row. The bare word
    // settings is refused because it opens the answer, not the request.
    for (const char* line : {"", "claim\t1", "passwords?", "passwords?\tx", "show", "show\tbad\\escape", "settings"}) {
        EXPECT_FALSE(decodeWorkerRequest(line)) << line;
    }
    for (const char* line : {"run", "run\t2", "run\tx\trtf", "run\t2\tdoc", "entry\t1\t/a.pdf"}) {
        EXPECT_FALSE(decodeRunHeader(line)) << line;
    }
    // An entry with an empty path is refused like one with a bad row or an unknown escape.
    for (const char* line : {"entry\t1", "entry\tx\t/a.pdf", "entry\t1\t", "entry\t1\t/a\\q.pdf"}) {
        EXPECT_FALSE(decodeRunEntry(line)) << line;
    }
    for (const char* line : {"", "entry", "entry\t-1", "entry\tx", "none\t1"}) {
        EXPECT_FALSE(decodeClaimAnswer(line)) << line;
    }
    EXPECT_FALSE(decodeSettingsAnswer("settings\t1\t2\t3"));
    EXPECT_FALSE(decodeSettingsAnswer("settings\t0\t1\t1000\t100\t0\t100\t1\t1\t0\t1\t0\t0\t0\t1\tx\t"));
    EXPECT_FALSE(decodePasswordsAnswer("passwords\tonly-one"));
    // The last backslash starts an escape with nothing behind it; the decoder has to refuse it and
    // not read past the end.
    EXPECT_FALSE(decodePasswordsAnswer("passwords\ta\tb\\"));
}

}  // namespace
}  // namespace quillmark

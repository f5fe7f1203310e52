// The main job end to end: an encrypted multi-page PDF through quillmark-cli convert, the
// companion writer and LibreOffice, read back as text through LibreOffice.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_info.h"
#include "platform/process_runner.h"
#include "tests/cli/cli_run.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(ConvertWithOffice, EncryptedMultiPagePdfBecomesADocHoldingItsWords) {
    test::TempDir dir;
    const std::vector<std::string> words = {"Quarterly", "harvest", "Lighthouse", "meridian"};
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (const auto& word : words) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 20 Tf 72 700 Td (" + word + " page) Tj ET";
        pdf.addPage(page);
    }
    std::string plain = dir.file("plain.pdf");
    pdf.write(plain);
    std::filesystem::create_directory(dir.file("in folder"));
    std::string locked = dir.file("in folder/locked report.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, locked, "reader", "keeper"));
    std::string passwordFile = dir.write("pw.txt", "\nreader\n");
    std::string settings = dir.write("Settings.ini", "");

    test::CliResult result =
        test::runCli(dir, {"convert", "--settings", settings, "--password-file", passwordFile, locked});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string doc = dir.file("in folder/locked report.doc");
    EXPECT_EQ(result.out, doc + "\n");
    ASSERT_TRUE(fileExists(doc));
    EXPECT_FALSE(fileExists(dir.file("in folder/locked report.rtf")));
    EXPECT_FALSE(fileExists(dir.file("in folder/locked report.tmp")));

    // Read the document back through LibreOffice: it renders the ".doc" (text boxes included) to
    // PDF, whose text pdftotext then gives.
    std::string profile = "-env:UserInstallation=file://" + dir.file("readback-profile");
    int status = runProcess({"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir",
                             dir.file("readback"), doc});
    ASSERT_EQ(status, 0);
    std::string rendered = dir.file("readback/locked report.pdf");
    ASSERT_EQ(runProcess({"pdftotext", "-q", rendered, dir.file("readback/text.txt")}), 0);
    std::string text = test::readFile(dir.file("readback/text.txt"));
    for (const auto& word : words) EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
}

// Every output format opens in the office suite with each page's words on that page; the .docx,
// written without the office suite, also opens in python-docx. Two worker processes convert the
// four formats' files at once, each with its own office instance.
TEST(ConvertWithOffice, EveryFormatOpensWithTheWordsOnTheirPages) {
    test::TempDir dir;
    const std::vector<std::string> words = {"Saffron", "tributary", "Obsidian"};
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (const auto& word : words) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 20 Tf 72 700 Td (" + word + " page) Tj ET";
        pdf.addPage(page);
    }
    std::string settings = dir.write("Settings.ini", "");
    const std::vector<std::string> formats = {"doc", "odt", "docx", "rtf"};
    for (const std::string& format : formats) {
        std::filesystem::create_directories(dir.file(format));
        pdf.write(dir.file(format + "/report.pdf"));
    }
    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        test::CliResult result = test::runCli(dir, {"convert", "--settings", settings, "--format", format, "--jobs",
                                                    "2", dir.file(format)});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string document = dir.file(format + "/report." + format);
        EXPECT_EQ(result.out, document + "\n");
        std::vector<std::string> expected = {"report." + format, "report.pdf"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(test::namesIn(dir.file(format)), expected);

        const std::string readback = dir.file(format + "-readback");
        std::string profile = "-env:UserInstallation=file://" + dir.file("readback-profile");
        ASSERT_EQ(runProcess({"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir", readback, document}),
                  0);
        for (std::size_t page = 1; page <= words.size(); ++page) {
            const std::string text = readback + "/page" + std::to_string(page) + ".txt";
            ASSERT_EQ(runProcess({"pdftotext", "-q", "-f", std::to_string(page), "-l", std::to_string(page),
                                  readback + "/report.pdf", text}),
                      0);
            EXPECT_NE(test::readFile(text).find(words[page - 1]), std::string::npos)
                << words[page - 1] << " on page " << page << ":\n" << test::readFile(text);
        }
        if (format == "docx") {
            const std::string opened = dir.file("python-docx.txt");
            ProcessOptions options;
            options.outputFile = opened;
            ChildProcess python;
            ASSERT_TRUE(python.start({"/usr/bin/python3", "-c",
                                      "import docx, sys\n"
                                      "document = docx.Document(sys.argv[1])\n"
                                      "xml = document.element.xml\n"
                                      "print(len(document.sections), all(w in xml for w in sys.argv[2:]))\n",
                                      document, words[0], words[1], words[2]},
                                     options));
            EXPECT_EQ(python.wait().value_or(-1), 0) << test::readFile(opened);
            EXPECT_EQ(test::readFile(opened), "3 True\n") << "one section per page, every word in it";
        }
    }
}


// Processes whose arguments mention the folder (the private cache of a run: its office profile).
std::vector<std::string> processesMentioning(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string stat = test::readFile(entry.path().string() + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
        std::string arguments = test::readFile(entry.path().string() + "/cmdline");
        if (arguments.find(folder) != std::string::npos) found.push_back(entry.path().filename().string());
    }
    return found;
}

// A document big enough that the office suite works on it for a while.
std::string writeLongPdf(const test::TempDir& dir, const std::string& name, int pages) {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int p = 0; p < pages; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 9 Tf 36 780 Td 11 TL";
        for (int line = 0; line < 60; ++line) page.content += " (Line " + std::to_string(line) + " of page words) '";
        page.content += " ET";
        pdf.addPage(page);
    }
    std::string path = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pdf.write(path);
    return path;
}

// Waits until the office phase has begun and the suite has had a moment to start.
bool waitForOfficePhase(const test::CliProcess& cli, const std::string& cache) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (cli.errorSoFar().find("Saving") != std::string::npos && !processesMentioning(cache).empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Ctrl+C or a kill during the office phase: the suite is ended with its whole process group,
// nothing half-made stays, and the next run works at once. A document finished before the stop
// stays and counts as converted.
TEST(ConvertWithOffice, StopAndKillDuringTheOfficePhaseLeaveNoOfficeAndNoPartialFile) {
    test::TempDir dir;
    const std::string cache = dir.file("cache");
    const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + cache};
    std::string settings = dir.write("Settings.ini", "");
    std::string big = writeLongPdf(dir, "docs/big.pdf", 200);

    for (int signal : {SIGINT, SIGTERM}) {
        test::CliProcess cli(dir, {"convert", "--settings", settings, big}, "", environment);
        ASSERT_TRUE(waitForOfficePhase(cli, cache)) << cli.errorSoFar();
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(cli.pid(), signal), 0);
        test::CliResult result = cli.wait();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5)) << signal;
        EXPECT_EQ(result.status, 128 + signal) << result.err;
        EXPECT_EQ(result.err.find("Ctrl+C again") != std::string::npos, signal == SIGINT) << result.err;
        EXPECT_TRUE(processesMentioning(cache).empty()) << "an office process outlived the run";
        EXPECT_EQ(test::namesIn(dir.file("docs")), std::vector<std::string>{"big.pdf"});
        EXPECT_NE(result.err.find("stopped: " + big), std::string::npos) << result.err;
    }

    // A kill the program cannot answer: its watchdog ends the suite; the next run removes the
    // working files it left and converts.
    {
        test::CliProcess cli(dir, {"convert", "--settings", settings, big}, "", environment);
        ASSERT_TRUE(waitForOfficePhase(cli, cache)) << cli.errorSoFar();
        ASSERT_EQ(kill(cli.pid(), SIGKILL), 0);
        cli.wait();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!processesMentioning(cache).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(processesMentioning(cache).empty()) << "the office suite outlived a killed run";
        EXPECT_GT(test::namesIn(dir.file("docs")).size(), 1u) << "the killed run left its working RTF file";
    }
    // The next run, on a name at the file system's limit.
    std::string small = writeLongPdf(dir, "docs/" + std::string(248, 's') + ".pdf", 1);
    test::CliResult next = test::runCli(dir, {"convert", "--settings", settings, small}, "", environment);
    EXPECT_EQ(next.status, 0) << next.err;
    const std::string doc = std::string(248, 's') + ".doc";
    EXPECT_EQ(test::namesIn(dir.file("docs")),
              (std::vector<std::string>{"big.pdf", doc, small.substr(small.rfind('/') + 1)}));
    EXPECT_TRUE(processesMentioning(cache).empty());
}

}  // namespace
}  // namespace quillmark

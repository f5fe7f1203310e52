// `cmake --install` into a temporary prefix gives a program directory that works read-only, as a
// packaged /usr/lib/quillmark does: the programs are reached through PREFIX/bin, the command-line
// program converts, and the desktop program keeps each user's settings and tips state in
// $XDG_CONFIG_HOME/quillmark, begun from the program directory's Settings.ini and read back at the
// next start. A writable copy of the same program directory keeps Settings.ini beside itself.
//
// Tests run as root here, where permissions stop nothing: the installed programs then run in a
// mount namespace of their own in which the prefix is a read-only mount, so any write into the
// tree fails as it would for a user.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "platform/process_runner.h"
#include "platform/profile_file.h"
#include "tests/packaging/command_run.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

const std::string kBuildDir = QUILLMARK_BINARY_DIR;
const std::string kBuildPrograms = QUILLMARK_PROGRAM_DIR;
const std::string kProgramDirBelowPrefix = QUILLMARK_INSTALL_PROGRAM_DIR;
const std::string kAppId = QUILLMARK_APP_ID;
constexpr const char* kShippedSettings = "[Output General]\nPage Zoom=150\n";
constexpr auto kStartLimit = std::chrono::seconds(120);

bool desktopBuilt() { return fs::exists(kBuildPrograms + "quillmark"); }

// The installed tree, shared by the tests of this file: installed once, with a distributor's
// Settings.ini in its program directory, copied once as a portable program directory, then made
// read-only.
class InstalledTree {
public:
    InstalledTree() {
        const test::CommandResult install =
            test::runCommand(scratch_, {CMAKE_COMMAND, "--install", kBuildDir, "--prefix", prefix()});
        installLog_ = install.output;
        installed_ = install.status == 0;
        if (!installed_) return;
        std::ofstream(programDirectory() + "Settings.ini") << kShippedSettings;
        fs::copy(programDirectory(), portable_.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        test::runCommand(scratch_, {"chmod", "-R", "a-w", prefix()});
        findReadOnlyLaunch();
    }
    ~InstalledTree() { test::runCommand(scratch_, {"chmod", "-R", "u+w", prefix()}); }

    bool installed() const { return installed_; }
    const std::string& installLog() const { return installLog_; }
    std::string prefix() const { return prefix_.path(); }
    std::string programDirectory() const { return prefix() + "/" + kProgramDirBelowPrefix + "/"; }
    std::string portableDirectory() const { return portable_.path() + "/"; }
    // Empty when the tree could not be made read-only for the programs.
    const std::string& readOnlyProblem() const { return readOnlyProblem_; }

    // The command that runs an installed program with the tree read-only.
    std::vector<std::string> readOnly(std::vector<std::string> command) const {
        std::vector<std::string> wrapped = launchPrefix_;
        wrapped.insert(wrapped.end(), command.begin(), command.end());
        return wrapped;
    }

private:
    void findReadOnlyLaunch() {
        if (geteuid() != 0) {
            if (access(programDirectory().c_str(), W_OK) == 0) readOnlyProblem_ = "chmod -R a-w left the tree writable";
            return;
        }
        if (!test::haveProgram("unshare")) {
            readOnlyProblem_ = "running as root and unshare (util-linux) is missing, so the tree cannot be made read-only";
            return;
        }
        launchPrefix_ = {"unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                         "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\" && shift && exec \"$@\"",
                         "sh", prefix()};
        const test::CommandResult probe = test::runCommand(scratch_, readOnly({"test", "!", "-w", programDirectory()}));
        if (probe.status != 0) {
            readOnlyProblem_ = "running as root and a read-only mount in a namespace of its own is refused here: " +
                               probe.output;
            launchPrefix_.clear();
        }
    }

    test::TempDir scratch_;
    test::TempDir prefix_;
    test::TempDir portable_;
    bool installed_ = false;
    std::string installLog_;
    std::vector<std::string> launchPrefix_;
    std::string readOnlyProblem_;
};

// The home of one user of the installed programs.
struct UserHome {
    test::TempDir home;
    std::string config() const { return home.path() + "/config"; }
    std::string settings() const { return config() + "/quillmark/Settings.ini"; }
    std::vector<std::string> environment() const {
        return {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + config(), "XDG_CACHE_HOME=" + home.path() + "/cache",
                "QT_QPA_PLATFORM=offscreen"};
    }
};

std::string writeHelloPdf(const test::TempDir& folder, const std::string& name) {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    test::PdfPage page;
    page.fonts = {{"F1", helvetica}};
    page.content = "BT /F1 24 Tf 72 700 Td (Hello Quillmark) Tj ET";
    pdf.addPage(page);
    const std::string path = folder.file(name);
    pdf.write(path);
    return path;
}

// The signals a process catches, from /proc (bit N-1 stands for signal N).
bool catchesSignal(pid_t pid, int signalNumber) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signalNumber - 1)) & 1;
        }
    }
    return false;
}

bool waitFor(const ChildProcess& child, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) {
            return false;  // it ended before it was ready
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Starts the desktop program, waits until it is ready for the given condition and for SIGTERM
// (its handler installed), ends it as a session manager would and returns its exit status and output.
test::CommandResult startAndEndDesktop(const test::TempDir& scratch, const std::vector<std::string>& command,
                                       const UserHome& user, const std::function<bool()>& ready) {
    test::CommandResult result;
    const std::string log = scratch.file("desktop-" + std::to_string(getpid()) + "-" +
                                         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    ProcessOptions options;
    options.extraEnvironment = user.environment();
    options.outputFile = log;
    ChildProcess desktop;
    if (!desktop.start(command, options)) {
        result.output = desktop.errorText();
        return result;
    }
    const bool started = waitFor(desktop, [&] { return catchesSignal(desktop.pid(), SIGTERM) && ready(); });
    if (started) kill(desktop.pid(), SIGTERM);
    result.status = desktop.wait(std::chrono::duration_cast<std::chrono::milliseconds>(kStartLimit)).value_or(-1);
    result.output = (started ? "" : "(the program did not get ready) ") + test::readFile(log);
    return result;
}

bool tipsStateStored(const std::string& settings) {
    return readProfileValue(settings, "Tips", "TimeStamp").has_value();
}

class InstallTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree_ = new InstalledTree(); }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(tree_->installed()) << "cmake --install failed:\n" << tree_->installLog(); }

    static InstalledTree* tree_;
    test::TempDir scratch;
};

InstalledTree* InstallTreeTest::tree_ = nullptr;

TEST_F(InstallTreeTest, LaysOutTheProgramDirectoryAndPutsTheProgramsOnThePath) {
    const std::string prefix = tree_->prefix() + "/";
    const std::string programs = tree_->programDirectory();
    std::vector<std::string> expected = {
        programs + "quillmark-cli", programs + "rtf", programs + "config.ini", programs + "web.ini",
        programs + "tips.txt", programs + "manual.html", programs + "office/QuillmarkOffice/script.xlb",
        programs + "office/QuillmarkOffice/Finish.xba", programs + "Resource/config.lst",
        prefix + "share/man/man1/quillmark-cli.1.gz", prefix + "share/bash-completion/completions/quillmark-cli"};
    if (desktopBuilt()) {
        for (const std::string& path :
             {programs + "quillmark", prefix + "share/applications/" + kAppId + ".desktop",
              prefix + "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
              prefix + "share/metainfo/" + kAppId + ".metainfo.xml", prefix + "share/man/man1/quillmark.1.gz"}) {
            expected.push_back(path);
        }
    }
    for (const std::string& path : expected) EXPECT_TRUE(fs::is_regular_file(path)) << path;

    // Whatever companion writer this build made is installed beside the programs.
    for (const char* writer : {"rtf", "docx"}) {
        if (fs::exists(kBuildPrograms + writer)) {
            EXPECT_TRUE(fs::is_regular_file(programs + writer)) << writer;
        }
    }
    // Every data file the build staged for the PDF core, and no test program.
    std::set<std::string> staged, installed;
    for (const auto& entry : fs::recursive_directory_iterator(kBuildPrograms + "Resource")) {
        staged.insert(fs::relative(entry.path(), kBuildPrograms).string());
    }
    for (const auto& entry : fs::recursive_directory_iterator(programs + "Resource")) {
        installed.insert(fs::relative(entry.path(), programs).string());
    }
    EXPECT_EQ(installed, staged);
    EXPECT_FALSE(fs::exists(programs + "platform_tests"));

    for (const char* program : {"quillmark-cli", "quillmark"}) {
        if (std::string(program) == "quillmark" && !desktopBuilt()) continue;
        const fs::path link = prefix + "bin/" + program;
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::canonical(link), fs::canonical(programs + program)) << link;
    }
    // Started through the link, the program finds the real program directory.
    const test::CommandResult version = test::runCommand(scratch, {prefix + "bin/quillmark-cli", "version"});
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_NE(version.output.find("program directory: " + fs::canonical(programs).string() + "/"), std::string::npos)
        << version.output;
}

TEST_F(InstallTreeTest, TheInstalledCommandLineProgramConvertsFromAReadOnlyTree) {
    if (!tree_->readOnlyProblem().empty()) GTEST_SKIP() << tree_->readOnlyProblem();
    UserHome user;
    test::TempDir work;
    const std::string cli = tree_->prefix() + "/bin/quillmark-cli";

    const std::string first = writeHelloPdf(work, "first.pdf");
    test::CommandResult run =
        test::runCommand(scratch, tree_->readOnly({cli, "convert", "--format", "rtf", "--jobs", "1", first}),
                         user.environment());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(test::readFile(work.file("first.rtf")).find("Hello Quillmark"), std::string::npos);
    // The user's settings file is begun from the program directory's.
    EXPECT_EQ(test::readFile(user.settings()), kShippedSettings);

    // The defaults come from the user's file: RTF without --format.
    ASSERT_TRUE(writeProfileInt(user.settings(), "Output General", "Output Format", 3));
    const std::string second = writeHelloPdf(work, "second.pdf");
    run = test::runCommand(scratch, tree_->readOnly({cli, "convert", "--jobs", "1", second}), user.environment());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(work.file("second.rtf")));
    EXPECT_FALSE(fs::exists(work.file("second.doc")));
    EXPECT_EQ(test::readFile(tree_->programDirectory() + "Settings.ini"), kShippedSettings);

    // The second companion writer runs from the installed program directory too.
    if (fs::exists(kBuildPrograms + "docx")) {
        const std::string third = writeHelloPdf(work, "third.pdf");
        run = test::runCommand(scratch, tree_->readOnly({cli, "convert", "--format", "docx", "--jobs", "1", third}),
                               user.environment());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::is_regular_file(work.file("third.docx")));
    }
}

TEST_F(InstallTreeTest, TheInstalledDesktopProgramKeepsEachUsersSettingsInTheirConfiguration) {
    if (!desktopBuilt()) GTEST_SKIP() << "this build has no desktop program (QUILLMARK_BUILD_DESKTOP=OFF)";
    if (!tree_->readOnlyProblem().empty()) GTEST_SKIP() << tree_->readOnlyProblem();
    UserHome user;
    const std::vector<std::string> desktop = tree_->readOnly({tree_->prefix() + "/bin/quillmark"});

    // First start: the tip of the day opens and stores where the tips were read, in the user's file.
    test::CommandResult run =
        startAndEndDesktop(scratch, desktop, user, [&] { return tipsStateStored(user.settings()); });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readProfileInt(user.settings(), "Output General", "Page Zoom", 0), 150);  // the shipped default
    EXPECT_TRUE(readProfileValue(user.settings(), "Character Options", "Use Text Box").has_value());
    EXPECT_TRUE(readProfileValue(user.settings(), "Tips", "FilePos").has_value());

    // A changed setting is read back at the next start (and saved again at its end).
    ASSERT_TRUE(writeProfileInt(user.settings(), "Output General", "Page Zoom", 175));
    run = startAndEndDesktop(scratch, desktop, user, [] { return true; });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readProfileInt(user.settings(), "Output General", "Page Zoom", 0), 175);
    EXPECT_EQ(test::readFile(tree_->programDirectory() + "Settings.ini"), kShippedSettings);
}

TEST_F(InstallTreeTest, AWritableCopyOfTheProgramDirectoryKeepsSettingsBesideThePrograms) {
    UserHome user;
    test::TempDir work;
    const std::string portable = tree_->portableDirectory();
    ASSERT_TRUE(writeProfileInt(portable + "Settings.ini", "Output General", "Output Format", 3));

    const std::string pdf = writeHelloPdf(work, "portable.pdf");
    const test::CommandResult run =
        test::runCommand(scratch, {portable + "quillmark-cli", "convert", "--jobs", "1", pdf}, user.environment());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(work.file("portable.rtf")));

    if (desktopBuilt()) {
        const test::CommandResult desktop =
            startAndEndDesktop(scratch, {portable + "quillmark", "-embedding"}, user, [] { return true; });
        ASSERT_EQ(desktop.status, 0) << desktop.output;
        EXPECT_TRUE(readProfileValue(portable + "Settings.ini", "Character Options", "Use Text Box").has_value());
    }
    EXPECT_FALSE(fs::exists(user.settings()));
}

}  // namespace
}  // namespace quillmark

// Where "Settings.ini" lives: beside a writable program directory, otherwise in the user's own
// configuration directory, begun from the program directory's file.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/file_info.h"
#include "settings/convert_settings.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::TempDir;

constexpr const char* kShippedDefaults = "[Output General]\nPage Zoom=150\n";

TEST(SettingsFile, ChoosesByWhetherTheProgramDirectoryIsWritable) {
    struct Case {
        const char* name;
        bool writable;
        bool haveUserDirectory;
        bool userDirectoryWritable;
        const char* shipped;     // the program directory's Settings.ini, null for none
        const char* userFile;    // the user's Settings.ini before, null for none
        bool expectUserFile;     // the choice is the user's file (else the program directory's)
        const char* expectUserContent;  // the user's file afterwards, null for none
    };
    const Case cases[] = {
        {"writable program directory", true, true, true, kShippedDefaults, nullptr, false, nullptr},
        {"installed, first use, defaults shipped", false, true, true, kShippedDefaults, nullptr, true,
         kShippedDefaults},
        {"installed, first use, nothing shipped", false, true, true, nullptr, nullptr, true, nullptr},
        {"installed, the user's own file kept", false, true, true, kShippedDefaults,
         "[Output General]\nPage Zoom=75\n", true, "[Output General]\nPage Zoom=75\n"},
        {"installed, no configuration directory", false, false, false, kShippedDefaults, nullptr, false, nullptr},
        {"installed, the copy cannot be made", false, true, false, kShippedDefaults, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        TempDir program;
        TempDir config;
        if (c.shipped) program.write("Settings.ini", c.shipped);
        if (c.userFile) config.write("Settings.ini", c.userFile);
        // A configuration directory that cannot be written: a name below a plain file.
        const std::string blocked = config.write("plain-file", "") + "/quillmark";
        const std::optional<std::string> userDirectory =
            c.haveUserDirectory ? std::optional<std::string>(c.userDirectoryWritable ? config.path() : blocked)
                                : std::nullopt;

        const std::string chosen = chooseSettingsFile(program.path() + "/", c.writable, userDirectory);

        EXPECT_EQ(chosen, c.expectUserFile ? config.file("Settings.ini") : program.file("Settings.ini")) << c.name;
        if (c.expectUserContent) {
            EXPECT_EQ(test::readFile(config.file("Settings.ini")), c.expectUserContent) << c.name;
        } else {
            EXPECT_FALSE(fileExists(config.file("Settings.ini"))) << c.name;
        }
        // The program directory's file is never changed by the choice.
        if (c.shipped) {
            EXPECT_EQ(test::readFile(program.file("Settings.ini")), c.shipped) << c.name;
        }
    }
}

// A real read-only program directory: the settings are read from, and saved to, the user's file,
// and the program directory's file keeps the shipped defaults.
class SettingsFileInstalledTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", configHome_.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    TempDir program_;
    TempDir configHome_;
};

TEST_F(SettingsFileInstalledTest, AReadOnlyProgramDirectoryKeepsEachUsersSettingsInTheirConfigurationDirectory) {
    program_.write("Settings.ini", kShippedDefaults);
    test::ReadOnlyFolder readOnly(program_.path());
    if (readOnly.writable()) GTEST_SKIP() << "cannot make a folder read-only for this user here (no chattr)";

    const std::string file = settingsFileFor(program_.path() + "/");
    EXPECT_EQ(file, configHome_.path() + "/quillmark/Settings.ini");
    ConvertSettings settings = loadSettings(file);
    EXPECT_EQ(settings.pageZoom, 150);
    settings.pageZoom = 175;
    ASSERT_TRUE(saveSettings(file, settings));

    EXPECT_EQ(loadSettings(settingsFileFor(program_.path() + "/")).pageZoom, 175);
    EXPECT_EQ(test::readFile(program_.file("Settings.ini")), kShippedDefaults);
}

TEST_F(SettingsFileInstalledTest, AWritableProgramDirectoryKeepsTheSettingsBesideThePrograms) {
    EXPECT_EQ(settingsFileFor(program_.path() + "/"), program_.file("Settings.ini"));
    EXPECT_FALSE(std::filesystem::exists(configHome_.path() + "/quillmark/Settings.ini"));
}

}  // namespace
}  // namespace quillmark

/*
 * Drives the hyperlink label, the about box and the tips dialog through simulated clicks and keys,
 * and compares texts, results and stored settings. The outside effects are replaced by lambdas:
 * the opener records its target and reports a result code at once, and warnings land in a string
 * list instead of a message box. The tips tests share one temporary directory, so a settings file
 * written by one dialog is what the next dialog reads. That makes the order of opening and closing
 * dialogs part of what is tested.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <utime.h>

#include "app/about_dialog.h"
#include "app/settings/tip_reader.h"
#include "app/tips_dialog.h"
#include "platform/profile_file.h"
#include "tests/support/temp_dir.h"
#include "ui/hyperlink_label.h"

namespace quillmark {
namespace {

using test::TempDir;
using ui::HyperlinkLabel;

TEST(Hyperlink, FailureTextNamesTheReason) {
    // Codes 0, 2, 26 and 31 have their own sentences, while 99 shows the fallback, which carries
    // the number itself. Line breaks and the trailing blank belong to the expected text.
    const struct {
        int result;
        const char* reason;
    } cases[] = {
        {26, "A sharing violation occurred. "},
        {0, "The operating system is out\nof memory or resources."},
        {31, "There is no application associated\nwith the given filename extension."},
        {2, "The specified file was not found."},
        {99, "Unknown Error (99) occurred."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::hyperlinkFailureText(c.result), QStringLiteral("Unable to open hyperlink:\n\n") + c.reason);
    }
    // Each pair is an opener exit status and the result it becomes. Only exit 0 lands above 32,
    // the success range; the others become failure codes, and -1 gives the same 31 as exit 3.
    const int exits[][2] = {{0, 33}, {1, 27}, {2, 2}, {3, 31}, {4, 27}, {-1, 31}};
    for (const auto& e : exits) EXPECT_EQ(ui::shellResultForOpenerExit(e[0]), e[1]) << e[0];
}

TEST(Hyperlink, ClickOpensTheTargetAndReportsFailure) {
    // The two results lie on either side of the limit of 32: 26 must warn and leave the link
    // unvisited, 42 must mark it visited without a warning.
    for (int result : {26, 42}) {
        HyperlinkLabel link("site", "https://quillmark.example.com/");
        QString opened;
        QStringList warnings;
        // The opener calls done before it returns, so the visited state and the warnings are
        // settled once the click returns and need no waiting.
        link.setOpener([&](const QString& target, std::function<void(int)> done) {
            opened = target;
            done(result);
        });
        link.setWarning([&](QWidget*, const QString& text) { warnings << text; });
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(opened, "https://quillmark.example.com/");
        if (result > 32) {
            EXPECT_TRUE(link.visited());
            EXPECT_TRUE(warnings.isEmpty());
        } else {
            EXPECT_FALSE(link.visited());
            EXPECT_EQ(warnings, QStringList{"Unable to open hyperlink:\n\nA sharing violation occurred. "});
        }
    }
}

TEST(AboutDialog, TextsLinksAndClickToClose) {
    WebAddresses addresses;
    AboutDialog about(addresses);
    EXPECT_EQ(about.windowTitle(), "Marrowfield - Quillmark 2.1");
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
    for (const char* text : {"Marrowfield - Quillmark 2.1", "Website:", "Support:"}) EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(about.siteLink()->text().toStdString(), addresses.siteAddress);
    EXPECT_EQ(about.siteLink()->target().toStdString(), addresses.siteAddress);
    EXPECT_EQ(about.supportLink()->text().toStdString(), addresses.supportMailAddress);
    EXPECT_EQ(about.supportLink()->target().toStdString(), "mailto:" + addresses.supportMailAddress);
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(207, 234, 254));

    // A click on a link opens it and leaves the box open; a click on the background closes it.
    bool opened = false;
    // The result 33 is just inside the success range, so the click does not lead to the failure
    // warning, which is not replaced in this test.
    about.siteLink()->setOpener([&](const QString&, std::function<void(int)> done) {
        opened = true;
        done(33);
    });
    about.show();
    QTest::mouseClick(about.siteLink(), Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(about.isVisible());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        about.show();
        // The left-button pass leaves Accepted behind, so the result is cleared to let the
        // right-button pass prove that it sets it again.
        about.setResult(0);
        // The point is measured from the right and bottom edges so that the click meets the
        // background and not one of the labels.
        QTest::mouseClick(&about, button, {}, QPoint(about.width() - 10, about.height() - 70));
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        about.show();
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible());
    }
}

class TipsDialogTest : public ::testing::Test {
protected:
    // Sets a fixed modification time after writing, since writing would stamp the file with the
    // current time. The ASSERT leaves only this helper on failure; the calling test goes on.
    void writeTips(const std::string& text, std::time_t modified) {
        dir_.write("tips.txt", text);
        utimbuf times{modified, modified};
        ASSERT_EQ(utime(dir_.file("tips.txt").c_str(), &times), 0);
    }
    // Every call builds a new dialog on the same two paths, so state passes between dialogs only
    // through the files. The warning lambda holds this, so a dialog must not outlive the fixture.
    std::unique_ptr<TipsDialog> dialog() {
        return std::make_unique<TipsDialog>(dir_.file("Settings.ini"), dir_.file("tips.txt"), nullptr,
                                            [this](QWidget*, const QString& text) { warnings_ << text; });
    }
    TempDir dir_;
    QStringList warnings_;
};

TEST_F(TipsDialogTest, ShowsTipsInTurnAndCloseStoresTheCheckBox) {
    // The line starting with a semicolon is not shown as a tip, which leaves two tips to turn
    // through.
    writeTips("; tips\nFirst tip.\nSecond tip.\n", 1700000000);
    auto first = dialog();
    EXPECT_EQ(first->windowTitle(), "Tip of the Day");
    EXPECT_EQ(first->tipText(), "First tip.");
    EXPECT_TRUE(first->startupBox()->isChecked());
    EXPECT_EQ(first->startupBox()->text(), "&Show Tips on StartUp");
    EXPECT_EQ(first->nextButton()->text(), "&Next Tip");
    EXPECT_EQ(first->closeButton()->text(), "&Close");
    QTest::mouseClick(first->nextButton(), Qt::LeftButton);
    EXPECT_EQ(first->tipText(), "Second tip.");
    QTest::mouseClick(first->nextButton(), Qt::LeftButton);
    EXPECT_EQ(first->tipText(), "First tip.");  // wrapped around
    first->startupBox()->setChecked(false);
    QTest::mouseClick(first->closeButton(), Qt::LeftButton);
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_FALSE(tipsShownAtStartup(dir_.file("Settings.ini")));

    // The first dialog ended on "First tip." after wrapping, so the stored position points at the
    // tip after it and this one opens on the second.
    auto second = dialog();
    EXPECT_EQ(second->tipText(), "Second tip.");
    EXPECT_FALSE(second->startupBox()->isChecked());
    second->startupBox()->setChecked(true);
    second->reject();  // Escape: position kept, check box not
    EXPECT_FALSE(tipsShownAtStartup(dir_.file("Settings.ini")));
    // The position moved on although the second dialog was rejected: after the second tip it wraps
    // to the first. This dialog is a temporary and is gone at the end of the statement.
    EXPECT_EQ(dialog()->tipText(), "First tip.");
    EXPECT_TRUE(warnings_.isEmpty());
}

TEST_F(TipsDialogTest, MissingFileAndTroubleReading) {
    auto missing = dialog();
    EXPECT_EQ(missing->tipText(), "Tips file does not exist in the prescribed directory");
    EXPECT_FALSE(missing->nextButton()->isEnabled());
    missing->reject();
    // With no tips file there is no position to keep, so closing must leave FilePos absent, not
    // zero.
    EXPECT_FALSE(readProfileValue(dir_.file("Settings.ini"), "Tips", "FilePos").has_value());

    writeTips("One.\n", 1700000000);
    // The stored stamp is made from the same time the file was given, so the two agree and the
    // position of -1 is the only thing out of order.
    writeProfileString(dir_.file("Settings.ini"), "Tips", "TimeStamp", tipsTimeStamp(1700000000));
    writeProfileInt(dir_.file("Settings.ini"), "Tips", "FilePos", -1);
    // The dialog is dropped at once, so the warning has to come without any click on Next.
    dialog();
    EXPECT_EQ(warnings_, QStringList{"Trouble reading the tips file"});
}

}  // namespace
}  // namespace quillmark

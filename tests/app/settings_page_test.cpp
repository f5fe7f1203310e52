/*
 * Checks how row text from a settings page ends up in the conversion settings, without building a
 * widget. A fake page answers for each row from a map, and the tests pass it to the calls that
 * apply one row or refresh from the whole page. True/False rows carry a list index, so "0" means 1
 * in the field.
 */
#include "app/settings/settings_page.h"

#include <gtest/gtest.h>

#include <map>

namespace quillmark {
namespace {

// A settings page whose editors hold fixed values.
class FakeSettingsPage : public SettingsPage {
public:
    // Keyed by row id; a row left out reads as empty text.
    std::map<int, std::string> values;
    std::string editorValue(int row) const override {
        auto found = values.find(row);
        return found == values.end() ? "" : found->second;
    }
};

TEST(SettingsPageRows, RowValuesSetTheirFieldsOnly) {
    ConvertSettings s;
    FakeSettingsPage page;
    page.values[kRowDeleteGraphics] = "0";  // "True"
    applyRowValue(s, page, kRowDeleteGraphics);
    EXPECT_EQ(s.delGraphics, 1);

    page.values[kRowDeletePictures] = "1";  // "False"
    s.delPictures = 1;
    applyRowValue(s, page, kRowDeletePictures);
    EXPECT_EQ(s.delPictures, 0);
    EXPECT_EQ(s.delGraphics, 1) << "a row sets only its own field";

    // These two rows store the list index unchanged: "1" gives 1, where a True/False row would
    // give 0.
    page.values[kRowPageRange] = "1";
    page.values[kRowOpenResults] = "1";
    applyRowValue(s, page, kRowPageRange);
    applyRowValue(s, page, kRowOpenResults);
    EXPECT_EQ(s.pageRange, 1);
    EXPECT_EQ(s.openResult, 1);

    applyRowValue(s, page, kRowCharacterPosition);  // a group row has no field
    applyRowValue(s, page, 99);
}

// The zoom of 999 must arrive unclamped, and the True/False rows inverted: "1" on Auto Merge gives
// 0.
TEST(SettingsPageRows, RefreshReadsEveryEditorEvenUncommitted) {
    ConvertSettings s;
    FakeSettingsPage page;
    page.values = {{kRowPageRange, "0"},        {kRowBeginPage, "3"},       {kRowEndPage, "7"},
                   {kRowPageZoom, "999"},       {kRowOpenResults, "0"},     {kRowCharacterSpace, ""},
                   {kRowUseTextBox, "1"},       {kRowAutoMerge, "1"},       {kRowDeleteLineBreaks, "0"},
                   {kRowAutoProcessSpaces, "1"}, {kRowDeleteGraphics, "0"}, {kRowDeletePictures, "1"},
                   {kRowOutputFormat, "2"},         {kRowRecogniseScans, "1"}, {kRowKeepScans, "0"}};
    refreshFromSettingsPage(s, page);
    EXPECT_EQ(s.startPage, 3);
    EXPECT_EQ(s.endPage, 7);
    EXPECT_EQ(s.pageZoom, 999);
    EXPECT_EQ(s.characterSpace, 0) << "empty text gives 0";
    EXPECT_EQ(s.useTextBox, 0);
    EXPECT_EQ(s.autoMerge, 0);
    EXPECT_EQ(s.delLineBreaks, 1);
    EXPECT_EQ(s.autoProcessSpaces, 0);
    EXPECT_EQ(s.delGraphics, 1);
    EXPECT_EQ(s.delPictures, 0);
    EXPECT_EQ(s.outputFormat, 2);
    EXPECT_EQ(s.recogniseScans, 0);
    EXPECT_EQ(s.keepScans, 1);
}

// Splitting at '+' and dropping empty parts turns "+fra++eng+" into "fra+eng"; a lone '+' leaves
// nothing.
TEST(SettingsPageRows, OcrLanguagesAreTheTypedNamesWithoutEmptyOnes) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"deu+eng", "deu+eng"}, {"eng", "eng"}, {"", ""},           {"deu+", "deu"},
                 {"+fra++eng+", "fra+eng"}, {"+", ""},  {"chi_sim+eng", "chi_sim+eng"}};
    for (const auto& c : cases) {
        ConvertSettings s;
        // A non-empty start value shows that an empty result was really written.
        s.ocrLanguages = "before";
        FakeSettingsPage page;
        page.values[kRowOcrLanguages] = c.typed;
        refreshFromSettingsPage(s, page);
        EXPECT_EQ(s.ocrLanguages, c.stored) << c.typed;
    }
}

}  // namespace
}  // namespace quillmark

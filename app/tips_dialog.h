#pragma once
// The "Tip of the Day" dialog: one tip of "tips.txt" at a time, "&Next Tip" for the following one,
// and "&Show Tips on StartUp". Close keeps the check box's state; Close and Escape both keep the
// reading position for the next showing.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/tip_reader.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillmark {

class TipsDialog : public QDialog {
    Q_OBJECT
public:
    using Warning = std::function<void(QWidget* parent, const QString& text)>;

    // Opens the tips file at once and shows the first tip; a seek failure is reported through the
    // warning (a message box by default).
    TipsDialog(const std::string& settingsFile, const std::string& tipsFile, QWidget* parent = nullptr,
               Warning warning = {});

    QString tipText() const;
    QCheckBox* startupBox() const { return startup_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* closeButton() const { return close_; }

    void done(int result) override;

private:
    void showNextTip();
    void report(TipReader::Status status);

    std::unique_ptr<TipReader> reader_;
    Warning warning_;
    QLabel* tip_;
    QCheckBox* startup_;
    QPushButton* next_;
    QPushButton* close_;
};

}  // namespace quillmark

#pragma once
// The editor of a number row: a digits-only text field with up and down arrow buttons. The arrows
// (buttons or the Up and Down keys) change the value by 1 within the row's range; a held button
// repeats at the keyboard's repeat pace. Typed text is not limited to the range.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quillmark::ui {

class NumberEditor : public QWidget {
    Q_OBJECT
public:
    NumberEditor(int minimum, int maximum, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    // Add or subtract 1 unless that would pass the maximum or the minimum.
    void stepUp();
    void stepDown();

    QLineEdit* lineEdit() const { return field_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void step(int delta);

    int minimum_;
    int maximum_;
    QLineEdit* field_;
    QToolButton* up_;
    QToolButton* down_;
};

// The value of a number text: its leading decimal digits (none: 0).
int numberTextValue(const QString& text);

}  // namespace quillmark::ui

#pragma once
// A progress bar (range 0 to 100) that paints its own text over the bar instead of a percentage.

#include <QProgressBar>
#include <QString>

namespace quillmark::ui {

class TextProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TextProgressBar(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const override;

private:
    QString text_;
};

}  // namespace quillmark::ui

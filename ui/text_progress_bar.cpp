#include "ui/text_progress_bar.h"

namespace quillmark::ui {

TextProgressBar::TextProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    // The bar is only 12 pixels high; a small font keeps its text readable inside it.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
}

void TextProgressBar::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

QString TextProgressBar::text() const { return text_; }

}  // namespace quillmark::ui

/*
 * Puts a digits-only field beside two arrow buttons and steps its number by 1. Button clicks,
 * auto-repeated ones included, and the Up and Down keys caught by the field's event filter end in
 * step(), which reads the text through numberTextValue(), checks the range and writes the result
 * back. The field's text is the only copy of the value.
 */
#include "ui/number_editor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/edit_context_menu.h"
#include "ui/keyboard_repeat.h"

namespace quillmark::ui {

// Results are capped at the largest int: "12a3" gives 12 and "9999999999" gives 2147483647.
int numberTextValue(const QString& text) {
    long long value = 0;
    for (QChar c : text) {
        // isDigit() also accepts digits of other scripts, whose codes minus '0' would not be their
        // values; they end the number.
        if (!c.isDigit() || c.unicode() > '9') break;
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > 2147483647LL) return 2147483647;
    }
    return static_cast<int>(value);
}

NumberEditor::NumberEditor(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum) {
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    installEditContextMenu(field_);
    field_->installEventFilter(this);
    setFocusProxy(field_);

    KeyboardRepeat repeat = systemKeyboardRepeat();
    auto makeArrow = [&](Qt::ArrowType arrow) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);  // the text field keeps the focus while clicking
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(firstRepeatDelayMs(repeat));
        button->setAutoRepeatInterval(repeatIntervalMs(repeat));
        // The ignored height lets the two buttons share the row's height instead of demanding
        // their own.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        button->setFixedWidth(16);
        return button;
    };
    up_ = makeArrow(Qt::UpArrow);
    down_ = makeArrow(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, &NumberEditor::stepUp);
    connect(down_, &QToolButton::clicked, this, &NumberEditor::stepDown);

    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(field_, 1);
    layout->addLayout(arrows);
    setAutoFillBackground(true);
}

QString NumberEditor::text() const { return field_->text(); }

void NumberEditor::setText(const QString& text) { field_->setText(text); }

void NumberEditor::stepUp() { step(+1); }

void NumberEditor::stepDown() { step(-1); }

void NumberEditor::step(int delta) {
    // Widened first, so that 2147483647 + 1 does not overflow.
    long long value = static_cast<long long>(numberTextValue(field_->text())) + delta;
    if (value > maximum_ || value < minimum_) return;  // at the limit nothing changes
    field_->setText(QString::number(value));
    field_->selectAll();
}

bool NumberEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier) {
            stepUp();
            // Consumed here, so the field does not handle the key as well.
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            stepDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillmark::ui

/*
 * Configures a QToolButton once, at construction; with no text shown, the tooltip alone names the
 * command.
 */
#include "ui/flat_button.h"

namespace quillmark::ui {

FlatButton::FlatButton(const QIcon& icon, const QString& toolTip, QWidget* parent)
    : QToolButton(parent) {
    setAutoRaise(true);
    setIcon(icon);
    setIconSize(QSize(24, 24));
    setToolTip(toolTip);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

}  // namespace quillmark::ui

#pragma once
// A flat icon button: no frame until the mouse is over it, a tooltip naming its command.

#include <QIcon>
#include <QString>
#include <QToolButton>

namespace quillmark::ui {

class FlatButton : public QToolButton {
    Q_OBJECT
public:
    FlatButton(const QIcon& icon, const QString& toolTip, QWidget* parent = nullptr);
};

}  // namespace quillmark::ui

/*
 * Builds a field's edit menu from its state at that moment and runs it on request. The actions
 * call the field's own slots directly, while their enabled states are a snapshot, so each request
 * builds a new menu.
 */
#include "ui/edit_context_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace quillmark::ui {

QMenu* createEditContextMenu(QLineEdit* field, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // A read-only field with a selection therefore offers just Copy and Select All.
    bool selection = field->hasSelectedText();
    bool editable = !field->isReadOnly();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    bool clipboardText = clipboard && clipboard->hasText() && !clipboard->text().isEmpty();

    menu->addAction(QStringLiteral("&Undo"), field, &QLineEdit::undo)->setEnabled(editable && field->isUndoAvailable());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cu&t"), field, &QLineEdit::cut)->setEnabled(editable && selection);
    menu->addAction(QStringLiteral("&Copy"), field, &QLineEdit::copy)->setEnabled(selection);
    menu->addAction(QStringLiteral("&Paste"), field, &QLineEdit::paste)->setEnabled(editable && clipboardText);
    menu->addAction(QStringLiteral("&Delete"), field, &QLineEdit::del)->setEnabled(editable && selection);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select &All"), field, &QLineEdit::selectAll);
    return menu;
}

void installEditContextMenu(QLineEdit* field) {
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    // The field is also the connection's context, so the lambda cannot run with a dangling pointer
    // after the field is destroyed.
    QObject::connect(field, &QWidget::customContextMenuRequested, field, [field](const QPoint& at) {
        // exec runs its own event loop, in which the field may be destroyed along with its child
        // menu; QPointer then becomes null.
        QPointer<QMenu> menu = createEditContextMenu(field, field);
        menu->exec(field->mapToGlobal(at));
        delete menu.data();  // already gone when the field went away meanwhile
    });
}

}  // namespace quillmark::ui

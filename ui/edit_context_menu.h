#pragma once
// The edit context menu of a text field: "&Undo", "Cu&t", "&Copy", "&Paste", "&Delete",
// "Select &All", with Cut, Copy and Delete grey without a selection, Undo grey when nothing can be
// undone and Paste grey when the clipboard holds no text.

class QLineEdit;
class QMenu;
class QWidget;

namespace quillmark::ui {

// A new menu for the field's current state; the caller owns it (and usually runs exec on it).
QMenu* createEditContextMenu(QLineEdit* field, QWidget* parent = nullptr);

// Shows the menu above for every context menu request of the field.
void installEditContextMenu(QLineEdit* field);

}  // namespace quillmark::ui

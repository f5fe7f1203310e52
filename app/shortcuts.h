#pragma once
// The shortcut key table of the main window: a key with exactly the modifiers listed runs its
// command (Ctrl+O opens files; O alone does not).

#include <Qt>

namespace quillmark {

// The command of a key press, or 0. The keypad modifier does not count.
int shortcutCommand(int key, Qt::KeyboardModifiers modifiers);

// Keys that a text field uses for its own editing (Space, Delete, Ctrl+Delete, Ctrl+A, Ctrl+X):
// they act as shortcuts everywhere except while a text field has the focus.
bool isTextEditingKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace quillmark

/*
 * Maps key presses to command numbers through one fixed table. The pressed modifiers are first
 * reduced to Shift, Ctrl, Alt and Meta and must then equal an entry's modifiers exactly. The test
 * for text editing keys asks the same lookup and judges by the command found, so it follows a
 * command that is moved to another key.
 */
#include "app/shortcuts.h"

#include <array>

#include "app/commands.h"

namespace quillmark {

namespace {

struct Shortcut {
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Delete and F5 each stand here twice with different modifiers, so the key alone does not decide
// the command. The lookup takes the first match, and a repeated pair of key and modifiers would
// never be reached.
const std::array<Shortcut, 12> kShortcuts = {{
    {Qt::Key_A, kCtrl, kCmdSelectAllItems},
    {Qt::Key_D, kCtrl, kCmdOpenDirectory},
    {Qt::Key_E, kCtrl, kCmdOpenFileDirectory},
    {Qt::Key_I, kCtrl, kCmdInvertSelect},
    {Qt::Key_O, kCtrl, kCmdOpenFile},
    {Qt::Key_Delete, kNone, kCmdRemoveSelected},
    {Qt::Key_Delete, kCtrl, kCmdRemoveAll},
    {Qt::Key_F5, kNone, kCmdStartConvert},
    {Qt::Key_F5, kShift, kCmdStopConvert},
    {Qt::Key_Space, kNone, kCmdSelectCurrentItem},
    {Qt::Key_W, kCtrl, kCmdOpenWithAssociatedApp},
    {Qt::Key_X, kCtrl, kCmdClearAllSelected},
}};

// Without this mask, Delete on the keypad would carry Qt's keypad modifier, differ from kNone and
// find no entry.
Qt::KeyboardModifiers significant(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

int shortcutCommand(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers pressed = significant(modifiers);
    for (const Shortcut& shortcut : kShortcuts) {
        if (shortcut.key == key && shortcut.modifiers == pressed) return shortcut.command;
    }
    // 0 means no command, so an entry with command 0 would look like a miss.
    return 0;
}

bool isTextEditingKey(int key, Qt::KeyboardModifiers modifiers) {
    switch (shortcutCommand(key, modifiers)) {
        case kCmdSelectCurrentItem:
        case kCmdRemoveSelected:
        case kCmdRemoveAll:
        case kCmdSelectAllItems:
        case kCmdClearAllSelected:
            return true;
        default:
            return false;
    }
}

}  // namespace quillmark

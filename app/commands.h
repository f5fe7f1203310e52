#pragma once
// The numbered commands of the desktop program, the texts of the menus that carry them and the
// rules that enable them. Menu items, shortcut keys, the list's context menu and the form's buttons
// all send these numbers.

#include <vector>

namespace quillmark {

enum Command : int {
    kCmdOpenFile = 32770,
    kCmdOpenDirectory = 32771,
    kCmdOpenFileDirectory = 32773,
    kCmdOpenWithAssociatedApp = 32774,
    kCmdRemoveAll = 32775,
    kCmdRemoveSelected = 32776,
    kCmdSelectCurrentItem = 32777,
    kCmdClearAllSelected = 32778,
    kCmdInvertSelect = 32779,
    kCmdStartConvert = 32781,
    kCmdStopConvert = 32782,
    kCmdManual = 32861,
    kCmdTipOfTheDay = 32862,
    kCmdTellFriend = 32865,
    kCmdCheckNewVersion = 32866,
    kCmdVisitSite = 32867,
    kCmdSelectAllItems = 57642,
    kCmdAbout = 57664,
    kCmdExit = 57665,
};

// One line of a menu; command 0 is a separator. The Visit item has no fixed text (it names the
// product web site) and carries nullptr here.
struct MenuLine {
    int command = 0;
    const char* text = nullptr;
};

struct MenuDefinition {
    const char* title;
    std::vector<MenuLine> lines;
};

// "&File", "&Edit", "&Help", in that order.
const std::vector<MenuDefinition>& menuBarDefinition();
// The file list's context menu.
const std::vector<MenuLine>& contextMenuDefinition();

// True for the commands the file list form handles (everything from Open File to Stop Convert).
bool isListCommand(int command);

// Whether a list command may run now; other commands are always enabled. Menu items are greyed
// and shortcut keys do nothing while a command is disabled. The form's buttons follow their own
// rule (see FileListForm).
bool commandEnabled(int command, bool converting, int fileCount);

}  // namespace quillmark

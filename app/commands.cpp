/*
 * Holds the menu texts as static tables and answers two questions about a command: whether it
 * belongs to the file list, and whether it may run now. The context menu is derived from the menu
 * bar's table, so a change to the Edit menu shows in both. The enabling rule depends only on its
 * arguments, so callers must ask again when the run state or the number of files changes.
 */
#include "app/commands.h"

#include <string_view>

namespace quillmark {

const std::vector<MenuDefinition>& menuBarDefinition() {
    // Built at the first call and kept for the program's life, so callers may hold the reference.
    // An empty entry becomes command 0, the separator; the text after the tab is the shortcut
    // shown beside the item.
    static const std::vector<MenuDefinition> menus = {
        {"&File",
         {
             {kCmdOpenFile, "&Open File...\tCtrl+O"},
             {kCmdOpenDirectory, "Open &Directory...\tCtrl+D"},
             {},
             {kCmdExit, "E&xit\tAlt+F4"},
         }},
        {"&Edit",
         {
             {kCmdOpenFileDirectory, "Open File Directory\tCtrl+E"},
             {kCmdOpenWithAssociatedApp, "Open with Associated App\tCtrl+W"},
             {},
             {kCmdRemoveSelected, "Remove Selected\tDel"},
             {kCmdRemoveAll, "Remove All\tCtrl+Del"},
             {},
             {kCmdSelectCurrentItem, "Select Current Item\tSpace"},
             {kCmdSelectAllItems, "Select All Items\tCtrl+A"},
             {kCmdClearAllSelected, "Clear All Selected\tCtrl+X"},
             {kCmdInvertSelect, "Invert Select\tCtrl+I"},
             {},
             {kCmdStartConvert, "Start Convert\tF5"},
             {kCmdStopConvert, "Stop Convert\tShift+F5"},
         }},
        {"&Help",
         {
             {kCmdManual, "&Manual\tF1"},
             {kCmdTipOfTheDay, "&Show Tip of the Day..."},
             {},
             {kCmdTellFriend, "&Tell to Friend via E-mail..."},
             {kCmdCheckNewVersion, "&Check New Version..."},
             {kCmdVisitSite, nullptr},
             {},
             {kCmdAbout, "&About Quillmark..."},
         }},
    };
    return menus;
}

const std::vector<MenuLine>& contextMenuDefinition() {
    // The list's context menu is the Edit menu with the two ways of adding files in front.
    static const std::vector<MenuLine> lines = [] {
        std::vector<MenuLine> result = {
            {kCmdOpenFile, "Open File\tCtrl+O"},
            {kCmdOpenDirectory, "Open Directory\tCtrl+D"},
            {},
        };
        for (const MenuDefinition& menu : menuBarDefinition()) {
            // The menu is found by its exact title. If "&Edit" is renamed only in the table above,
            // the context menu keeps just its first three lines.
            if (std::string_view(menu.title) == "&Edit") result.insert(result.end(), menu.lines.begin(), menu.lines.end());
        }
        return result;
    }();
    return lines;
}

// A new list command must be added here as well as to commandEnabled, whose default answer is
// true.
bool isListCommand(int command) {
    switch (command) {
        case kCmdOpenFile:
        case kCmdOpenDirectory:
        case kCmdOpenFileDirectory:
        case kCmdOpenWithAssociatedApp:
        case kCmdRemoveAll:
        case kCmdRemoveSelected:
        case kCmdSelectCurrentItem:
        case kCmdClearAllSelected:
        case kCmdInvertSelect:
        case kCmdStartConvert:
        case kCmdStopConvert:
        case kCmdSelectAllItems:
            return true;
        default:
            return false;
    }
}

bool commandEnabled(int command, bool converting, int fileCount) {
    const bool hasFiles = fileCount > 0;
    switch (command) {
        case kCmdOpenFile:
        case kCmdOpenDirectory:
            return !converting;
        case kCmdRemoveAll:
        case kCmdRemoveSelected:
        case kCmdSelectCurrentItem:
        case kCmdClearAllSelected:
        case kCmdInvertSelect:
        case kCmdStartConvert:
        case kCmdSelectAllItems:
            return hasFiles && !converting;
        // These need a file in the list but not an idle program, so a run can be stopped and files
        // can be opened while it goes on.
        case kCmdOpenFileDirectory:
        case kCmdOpenWithAssociatedApp:
        case kCmdStopConvert:
            return hasFiles;
        default:
            return true;
    }
}

}  // namespace quillmark

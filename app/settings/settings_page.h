#pragma once
// What the conversion settings need of "the settings page": the current value of a row's editor.
// The desktop settings tree and the tests both stand behind this interface.

#include <string>

namespace quillmark {

class SettingsPage {
public:
    virtual ~SettingsPage() = default;
    // The current editor value of a row (identifiers 1 to 15, see settings rows), even when it has
    // not been committed yet: for a choice row the index of the selected entry as decimal text
    // ("0" or "1"), for a number row the editor's text as typed.
    virtual std::string editorValue(int row) const = 0;
};

}  // namespace quillmark

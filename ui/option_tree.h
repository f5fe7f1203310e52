#pragma once
// The option tree: a two-column property tree (labels left, values right) of group, choice, number
// and text rows, with a help pane below that describes the selected row. Clicking a value opens the
// row's editor over it (unless the row is read-only); the editors belong to the tree's item
// delegate, which commits on a pick, Enter, Tab or losing the focus, and the tree then reports the
// row's identifier. Tab and Shift+Tab move between rows, Up and Down move the selection, Left and
// Right collapse and expand, Home and End jump; the divider between the columns can be dragged and
// double-clicked to fit the labels.

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillmark::ui {

class OptionTreeView;
class OptionDelegate;

// The light blue of group rows and of the help pane.
inline const QColor kOptionTreeBlue(207, 234, 254);

enum class OptionKind { Group, Choice, Number, Text };

class OptionTree : public QWidget {
    Q_OBJECT
public:
    explicit OptionTree(QWidget* parent = nullptr);

    // Rows are added in order; parentId 0 is the top level, otherwise an earlier row.
    void addGroup(int id, const QString& label, const QString& help);
    void addChoice(int id, int parentId, const QString& label, const QString& help, const QStringList& entries,
                   int currentIndex);
    void addNumber(int id, int parentId, const QString& label, const QString& help, int minimum, int maximum,
                   const QString& text);
    // A text row of words joined by `separator` (letters, digits and '_' only); its editor offers
    // the words `offers` returns, asked for when the editor opens, to complete the word typed last.
    void addText(int id, int parentId, const QString& label, const QString& help, const QString& text,
                 QChar separator, std::function<QStringList()> offers);
    void expandAll();

    OptionKind kind(int id) const;
    QString label(int id) const;
    // The value text shown in the row ("" for groups).
    QString shownText(int id) const;
    // The current state of the row's editor, committed or not: for a choice the selected entry's
    // index, for a number or a text row the text as typed.
    int choiceIndex(int id) const;
    QString numberText(int id) const;
    QString text(int id) const;
    // Sets a number row's text without a commit and redraws the row.
    void setNumberText(int id, const QString& text);

    bool isReadOnly(int id) const;
    void setReadOnly(int id, bool readOnly);

    int selectedId() const;  // 0 without a selection
    void selectRow(int id);
    // Opens the row's editor (a choice row's list drops down); false for groups and read-only rows.
    bool activateEditor(int id);
    int editingId() const { return editingId_; }
    QWidget* openEditor() const { return editor_; }
    void commitEditor();
    void cancelEditor();

    QTreeWidget* tree() const;
    QString helpTitle() const;
    QString helpText() const;

signals:
    void valueCommitted(int id);
    void selectionChanged(int id);

private:
    friend class OptionTreeView;
    friend class OptionDelegate;
    struct Row {
        QTreeWidgetItem* item = nullptr;
        OptionKind kind = OptionKind::Group;
        QString label;
        QString help;
        QStringList entries;
        int currentIndex = 0;
        int minimum = 0;
        int maximum = 0;
        QChar separator;
        std::function<QStringList()> offers;
        bool readOnly = false;
    };

    QTreeWidgetItem* addItem(int id, int parentId, const QString& label);
    const Row* row(int id) const;
    Row* row(int id);
    int idOf(const QTreeWidgetItem* item) const;
    void paintRow(Row& row);
    void moveSelection(bool forward);
    void onSelectionChanged();
    // The delegate's editor of a row was opened, handed its value over, was closed.
    void editorOpened(QWidget* editor, int id);
    void takeEditorValue(QWidget* editor, int id);
    void editorClosed(QWidget* editor, int move);

    OptionTreeView* view_;
    QLabel* helpTitle_;
    QLabel* helpText_;
    std::map<int, Row> rows_;
    QPointer<QWidget> editor_;
    int editingId_ = 0;
    int committedId_ = 0;  // the row whose value the open editor has handed over, until it closes
};

}  // namespace quillmark::ui

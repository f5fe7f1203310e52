/*
 * Shows options as rows of a two-column tree above a help pane and lets one value at a time be
 * edited in place. The rows are kept in rows_ by id, and each tree item carries its id, which
 * leads the view and the delegate back to the row. activateEditor() has the delegate create an
 * editor, which is registered through editorOpened(); a commit runs takeEditorValue() and then
 * editorClosed(), and that order lets the latter report the committed id. A parent has to be added
 * before its children, and id 0 means no row.
 */
#include "ui/option_tree.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/number_editor.h"

namespace quillmark::ui {

namespace {

constexpr int kRowHeight = 21;         // also one scroll line
constexpr int kDividerMinLeft = 41;    // the divider stays this far from the left edge
constexpr int kDividerMinRight = 25;   // and this far from the right edge
constexpr int kDividerGrip = 3;        // pixels either side of the divider that grab it
constexpr int kHelpPaneHeight = 50;
// Stored on column 0 only, so code holding an index of the value column goes through
// siblingAtColumn(0).
constexpr int kIdRole = Qt::UserRole;
// Set to true on group items; other items have no such data, which reads as false.
constexpr int kGroupRole = Qt::UserRole + 1;

// Where the selection goes once an editor has closed (EndEditHint's EditNextItem and
// EditPreviousItem, which here move the selection and open no further editor).
constexpr int kStay = 0;
constexpr int kForward = 1;
constexpr int kBack = -1;

// Completes the word typed last of a text joined by a separator ("deu+en" offers "eng").
class LastWordCompleter : public QCompleter {
public:
    LastWordCompleter(const QStringList& words, QChar separator, QObject* parent)
        : QCompleter(words, parent), separator_(separator) {
        setCaseSensitivity(Qt::CaseInsensitive);
        setCompletionMode(QCompleter::PopupCompletion);
    }

    // Handing back just the part after the last separator makes the completer match that word
    // alone: "deu+en" gives "en". A text without a separator is matched whole.
    QStringList splitPath(const QString& path) const override { return {path.section(separator_, -1)}; }

    // The result replaces the field's whole text, so the earlier words are put back in front. For
    // "deu+en" the last separator is at 3, left(4) is "deu+", and picking "eng" yields "deu+eng".
    // With no separator the index is -1 and nothing is kept.
    QString pathFromIndex(const QModelIndex& index) const override {
        const QString typed = widget() ? static_cast<QLineEdit*>(widget())->text() : QString();
        const qsizetype last = typed.lastIndexOf(separator_);
        return typed.left(last + 1) + index.data().toString();
    }

private:
    QChar separator_;
};

}  // namespace

// The rows' editors: a list for a choice, a number editor, a text field for a text row. They commit
// on a pick, Enter, Tab and Shift+Tab (moving the selection) and losing the focus; Escape cancels.
class OptionDelegate : public QStyledItemDelegate {
public:
    OptionDelegate(OptionTree* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kRowHeight);
        return size;
    }

    // Builds the editor that fits the row's kind and registers it with the owner. Groups and
    // unknown ids get no editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int id = index.siblingAtColumn(0).data(kIdRole).toInt();
        const OptionTree::Row* r = owner_->row(id);
        if (!r || r->kind == OptionKind::Group) return nullptr;
        // This method is const, but the connection and the event filter need a non-const delegate.
        auto* self = const_cast<OptionDelegate*>(this);
        QWidget* editor = nullptr;
        if (r->kind == OptionKind::Choice) {
            auto* list = new QComboBox(parent);
            list->addItems(r->entries);
            // activated comes from a pick by the user, not from setCurrentIndex(), so filling the
            // list in setEditorData() does not commit it.
            connect(list, &QComboBox::activated, self, [self, list] { self->commitAndClose(list, kStay); });
            editor = list;
        } else if (r->kind == OptionKind::Number) {
            auto* number = new NumberEditor(r->minimum, r->maximum, parent);
            // The text field has the focus: its keys and its focus are the editor's.
            number->lineEdit()->installEventFilter(self);
            editor = number;
        } else {
            auto* field = new QLineEdit(parent);
            const QString word = QStringLiteral("[A-Za-z0-9_]*");
            // Escaped because a separator such as '+' is an operator in a pattern. With '+' the
            // validator accepts "deu", "deu+" and "deu+eng" but refuses a space; empty words have
            // to pass, or the next word could not be started.
            const QString separator = QRegularExpression::escape(QString(r->separator));
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(word + QStringLiteral("(") + separator + word + QStringLiteral(")*")), field));
            // The offers are asked for each time an editor is created, so they can change between
            // edits.
            if (r->offers) field->setCompleter(new LastWordCompleter(r->offers(), r->separator, field));
            editor = field;
        }
        // Has to happen before returning: activateEditor() looks at the registered editor to learn
        // whether one was opened.
        owner_->editorOpened(editor, id);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const OptionTree::Row* r = owner_->row(index.siblingAtColumn(0).data(kIdRole).toInt());
        if (!r) return;
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            // A list is set from the row's stored index; the other editors start from the text in
            // the value column.
            list->setCurrentIndex(r->currentIndex);
        } else if (auto* number = qobject_cast<NumberEditor*>(editor)) {
            number->setText(r->item->text(1));
            number->lineEdit()->selectAll();
        } else if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            field->setText(r->item->text(1));
        }
    }

    // Goes through the owner rather than the model, since a commit must also update the row's
    // choice index and note the committed id.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        owner_->takeEditorValue(editor, index.siblingAtColumn(0).data(kIdRole).toInt());
    }

    // The commit must come first: the owner takes values only from the editor it still has
    // registered, and closing unregisters it. The move travels to the view as an end-edit hint,
    // which closeEditor() there turns back into a direction.
    void commitAndClose(QWidget* editor, int move) {
        emit commitData(editor);
        emit closeEditor(editor, move == kForward ? EditNextItem : move == kBack ? EditPreviousItem : NoHint);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor) return false;
        // Keys and focus changes of a number row arrive from its inner text field, but the view
        // and the owner know the surrounding NumberEditor, so that is what gets committed and
        // closed.
        if (auto* number = qobject_cast<NumberEditor*>(editor->parentWidget())) editor = number;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Backtab, or Tab with Shift held, goes back; plain Tab goes forward.
                commitAndClose(editor, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier) ? kForward
                                                                                                             : kBack);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // At once, not after the editor has seen the key: the value is the row's when the
                // key has been handled.
                commitAndClose(editor, kStay);
                return true;
            default:
                break;
            }
        }
        // Escape, and the focus leaving the editor (not for its own list or a context menu).
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    OptionTree* owner_;
};

// The tree part: rows, the value editors' cells, the movable divider and the keys.
class OptionTreeView : public QTreeWidget {
public:
    explicit OptionTreeView(OptionTree* owner) : QTreeWidget(owner), owner_(owner) {
        setColumnCount(2);
        setHeaderHidden(true);
        // The value column takes up whatever width is left, so resizing column 0 is all it takes
        // to move the divider.
        header()->setStretchLastSection(true);
        header()->setMinimumSectionSize(kDividerMinLeft);
        setUniformRowHeights(true);
        setItemDelegate(new OptionDelegate(owner, this));
        setSelectionMode(QAbstractItemView::SingleSelection);
        // The view starts no editing by itself, so activateEditor(), which turns away read-only
        // rows, stays in charge.
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // one line is one 21-pixel row
        setTabKeyNavigation(true);
        setExpandsOnDoubleClick(true);
        // Without tracking, moves arrive only while a button is down and the cursor could not
        // change over the divider.
        viewport()->setMouseTracking(true);
    }

    int dividerX() const { return columnViewportPosition(1); }

    void commitAndClose(QWidget* editor) { static_cast<OptionDelegate*>(itemDelegate())->commitAndClose(editor, kStay); }
    // Closes without commitData, so the owner has no committed id and emits no valueCommitted.
    void discard(QWidget* editor) { closeEditor(editor, QAbstractItemDelegate::RevertModelCache); }

    // Takes x in viewport coordinates; the scroll offset turns it into a column width. In a
    // viewport 300 wide the width stays within 41 to 275, so an unscrolled x of 290 becomes 275.
    // Below a width of 66 the right margin gives way, which keeps the upper bound from dropping
    // under the lower one, as std::clamp requires.
    void setDivider(int x) {
        int widest = std::max(kDividerMinLeft, viewport()->width() - kDividerMinRight);
        setColumnWidth(0, std::clamp(x + horizontalOffset(), kDividerMinLeft, widest));
    }

    void fitLabels() {
        resizeColumnToContents(0);
        // The offset is subtracted because setDivider() adds it again; a label column measured at
        // 120 ends up 128 wide.
        setDivider(columnWidth(0) + 8 - horizontalOffset());
    }

protected:
    // Qt would open the next row's editor after Tab; here the selection moves and no editor opens.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        // Qt takes the delegate off the editor before the focus leaves it; a number editor's text
        // field, which has the focus, has the delegate too.
        if (auto* number = qobject_cast<NumberEditor*>(editor)) number->lineEdit()->removeEventFilter(itemDelegate());
        // Qt finishes with the editor first, so the owner's signal and selection move happen with
        // no editor in place.
        QTreeWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        owner_->editorClosed(editor, hint == QAbstractItemDelegate::EditNextItem       ? kForward
                                     : hint == QAbstractItemDelegate::EditPreviousItem ? kBack
                                                                                       : kStay);
    }

    void showEvent(QShowEvent* event) override {
        QTreeWidget::showEvent(event);
        // Labels are measured once the tree has its real width; until then it has none to share.
        if (!fitted_) {
            // Done on the first show only, so later shows keep a divider the user has moved.
            fitted_ = true;
            fitLabels();
        }
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Group rows are light blue across the whole row, the expand box included.
        if (index.data(kGroupRole).toBool()) painter->fillRect(option.rect, kOptionTreeBlue);
        // Drawn after the fill, so that the label and the expand box lie on top of the blue.
        QTreeWidget::drawRow(painter, option, index);
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            owner_->moveSelection(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            // Accepted even at the first or last row, where the selection stays put, so the key is
            // not offered to a parent.
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            if (int id = owner_->selectedId()) owner_->activateEditor(id);
            // Accepted also when nothing is selected; otherwise Enter would travel up to a parent,
            // such as a dialog with a default button.
            event->accept();
            return;
        default:
            QTreeWidget::keyPressEvent(event);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && nearDivider(event->position().toPoint())) {
            dragging_ = true;
            // The tree does not see this press, so grabbing the divider leaves the selection
            // alone.
            return;
        }
        // Qt handles the press first, selection included; a click in the value column then opens
        // the editor with a single click.
        QTreeWidget::mousePressEvent(event);
        if (event->button() != Qt::LeftButton) return;
        QPoint at = event->position().toPoint();
        QTreeWidgetItem* item = itemAt(at);
        if (item && columnAt(at.x()) == 1) owner_->activateEditor(owner_->idOf(item));
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        QPoint at = event->position().toPoint();
        if (dragging_) {
            setDivider(at.x());
            // Not passed on, so dragging the divider does not drag a selection along.
            return;
        }
        if (nearDivider(at)) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else {
            viewport()->unsetCursor();
        }
        QTreeWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (dragging_) {
            dragging_ = false;
            // The tree never saw the press that began the drag, so it is not given the release
            // either.
            return;
        }
        QTreeWidget::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (nearDivider(event->position().toPoint())) {
            // The second press of a double click arrives here instead of in mousePressEvent(), so
            // it starts no drag and fits the column to its labels.
            fitLabels();
            return;
        }
        QTreeWidget::mouseDoubleClickEvent(event);
    }

private:
    bool nearDivider(QPoint at) const {
        // Only where both columns are shown: group rows span the whole width.
        QTreeWidgetItem* item = itemAt(at);
        if (item && item->data(0, kGroupRole).toBool()) return false;
        // With the divider at 128, positions 125 to 131 grab it. The blank area below the last row
        // counts too, as no item is found there.
        return std::abs(at.x() - dividerX()) <= kDividerGrip;
    }

    OptionTree* owner_;
    bool dragging_ = false;
    bool fitted_ = false;
};

OptionTree::OptionTree(QWidget* parent) : QWidget(parent) {
    view_ = new OptionTreeView(this);

    auto* help = new QFrame(this);
    help->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    help->setFixedHeight(kHelpPaneHeight);
    help->setAutoFillBackground(true);
    QPalette palette = help->palette();
    palette.setColor(QPalette::Window, kOptionTreeBlue);
    help->setPalette(palette);
    helpTitle_ = new QLabel(help);
    QFont bold = helpTitle_->font();
    bold.setBold(true);
    helpTitle_->setFont(bold);
    helpText_ = new QLabel(help);
    helpText_->setWordWrap(true);
    helpText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* helpLayout = new QVBoxLayout(help);
    helpLayout->setContentsMargins(4, 4, 4, 4);
    helpLayout->setSpacing(2);
    helpLayout->addWidget(helpTitle_);
    helpLayout->addWidget(helpText_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(help);

    connect(view_, &QTreeWidget::itemSelectionChanged, this, &OptionTree::onSelectionChanged);
    // Fills the help pane with its "No Item Selected" text before there is a selection to signal.
    onSelectionChanged();
}

QTreeWidget* OptionTree::tree() const { return view_; }
QString OptionTree::helpTitle() const { return helpTitle_->text(); }
QString OptionTree::helpText() const { return helpText_->text(); }

// Appends the item under its parent's, or at the top level when parentId names no row, as 0 does
// for groups. The tree owns the item; the row just points to it.
QTreeWidgetItem* OptionTree::addItem(int id, int parentId, const QString& label) {
    QTreeWidgetItem* item = nullptr;
    if (Row* parent = row(parentId)) {
        item = new QTreeWidgetItem(parent->item);
    } else {
        item = new QTreeWidgetItem(view_);
    }
    item->setText(0, label);
    item->setData(0, kIdRole, id);
    // Editable for the delegate, which has no editor for a group; the view opens none by itself
    // (activateEditor does).
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void OptionTree::addGroup(int id, const QString& label, const QString& help) {
    Row& r = rows_[id];
    r.kind = OptionKind::Group;
    r.label = label;
    r.help = help;
    r.item = addItem(id, 0, label);
    r.item->setData(0, kGroupRole, true);
    // Works only on an item that is already in a tree, so it has to follow addItem().
    r.item->setFirstColumnSpanned(true);
    QFont font = r.item->font(0);
    font.setBold(true);
    r.item->setFont(0, font);
}

void OptionTree::addChoice(int id, int parentId, const QString& label, const QString& help, const QStringList& entries,
                           int currentIndex) {
    Row& r = rows_[id];
    r.kind = OptionKind::Choice;
    r.label = label;
    r.help = help;
    r.entries = entries;
    r.currentIndex = std::clamp(currentIndex, 0, static_cast<int>(entries.size()) - 1);
    r.item = addItem(id, parentId, label);
    r.item->setText(1, entries.value(r.currentIndex));
    paintRow(r);
}

void OptionTree::addNumber(int id, int parentId, const QString& label, const QString& help, int minimum, int maximum,
                           const QString& text) {
    Row& r = rows_[id];
    r.kind = OptionKind::Number;
    r.label = label;
    r.help = help;
    r.minimum = minimum;
    r.maximum = maximum;
    r.item = addItem(id, parentId, label);
    // The text is shown as given, without a check against the range, which is there for the
    // editor's steps.
    r.item->setText(1, text);
    paintRow(r);
}

void OptionTree::addText(int id, int parentId, const QString& label, const QString& help, const QString& text,
                         QChar separator, std::function<QStringList()> offers) {
    Row& r = rows_[id];
    r.kind = OptionKind::Text;
    r.label = label;
    r.help = help;
    r.separator = separator;
    // May be empty, in which case the row's editor gets no completer.
    r.offers = std::move(offers);
    r.item = addItem(id, parentId, label);
    r.item->setText(1, text);
    paintRow(r);
}

void OptionTree::expandAll() {
    view_->expandAll();
    // Before the first show the tree lacks its real width, and showEvent() does the fitting.
    if (view_->isVisible()) view_->fitLabels();
}

const OptionTree::Row* OptionTree::row(int id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : &found->second;
}

OptionTree::Row* OptionTree::row(int id) {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : &found->second;
}

int OptionTree::idOf(const QTreeWidgetItem* item) const { return item ? item->data(0, kIdRole).toInt() : 0; }

OptionKind OptionTree::kind(int id) const {
    const Row* r = row(id);
    // An unknown id reads as a group, the kind that has no value.
    return r ? r->kind : OptionKind::Group;
}

QString OptionTree::label(int id) const {
    const Row* r = row(id);
    return r ? r->label : QString();
}

QString OptionTree::shownText(int id) const {
    const Row* r = row(id);
    return r && r->kind != OptionKind::Group ? r->item->text(1) : QString();
}

int OptionTree::choiceIndex(int id) const {
    const Row* r = row(id);
    if (!r || r->kind != OptionKind::Choice) return 0;
    // While the row is being edited, its open editor holds the newest value, perhaps not yet
    // committed. The cast relies on createEditor() making a QComboBox for each choice row;
    // numberText() and text() depend on the same pairing for their kinds.
    if (id == editingId_ && editor_) return static_cast<QComboBox*>(editor_.data())->currentIndex();
    return r->currentIndex;
}

QString OptionTree::numberText(int id) const {
    const Row* r = row(id);
    if (!r || r->kind != OptionKind::Number) return QString();
    if (id == editingId_ && editor_) return static_cast<NumberEditor*>(editor_.data())->text();
    return r->item->text(1);
}

QString OptionTree::text(int id) const {
    const Row* r = row(id);
    if (!r || r->kind != OptionKind::Text) return QString();
    if (id == editingId_ && editor_) return static_cast<QLineEdit*>(editor_.data())->text();
    return r->item->text(1);
}

void OptionTree::setNumberText(int id, const QString& text) {
    Row* r = row(id);
    if (!r || r->kind != OptionKind::Number) return;
    // An open editor is updated along with the item; otherwise its old text would overwrite the
    // new one on commit. No valueCommitted is emitted for a value set this way.
    if (id == editingId_ && editor_) static_cast<NumberEditor*>(editor_.data())->setText(text);
    r->item->setText(1, text);
}

bool OptionTree::isReadOnly(int id) const {
    const Row* r = row(id);
    return r && r->readOnly;
}

void OptionTree::setReadOnly(int id, bool readOnly) {
    Row* r = row(id);
    if (!r || r->kind == OptionKind::Group) return;
    // An edit in progress is dropped, not committed, when its row becomes read-only.
    if (readOnly && id == editingId_) cancelEditor();
    r->readOnly = readOnly;
    paintRow(*r);
}

// Greys the value of a read-only row with the palette's disabled text colour; the label in column
// 0 keeps its look.
void OptionTree::paintRow(Row& r) {
    QPalette::ColorGroup group = r.readOnly ? QPalette::Disabled : QPalette::Active;
    r.item->setForeground(1, palette().brush(group, QPalette::Text));
}

int OptionTree::selectedId() const {
    QList<QTreeWidgetItem*> selected = view_->selectedItems();
    return selected.isEmpty() ? 0 : idOf(selected.first());
}

void OptionTree::selectRow(int id) {
    if (Row* r = row(id)) view_->setCurrentItem(r->item, 0, QItemSelectionModel::ClearAndSelect);
}

// Returns true if the row has an open editor afterwards, including one that was open already.
// Unknown, group and read-only rows are refused before another row's edit is touched.
bool OptionTree::activateEditor(int id) {
    Row* r = row(id);
    if (!r || r->kind == OptionKind::Group || r->readOnly) return false;
    if (id == editingId_ && editor_) return true;
    // The previous edit has to be finished first, because editorOpened() overwrites the record of
    // which editor belongs to which row.
    if (editor_) commitEditor();
    selectRow(id);
    view_->editItem(r->item, 1);
    // editItem() reaches editorOpened() through the delegate, so a null here means that no editor
    // was created.
    if (!editor_) return false;
    // The entries drop down over the value at once.
    if (auto* list = qobject_cast<QComboBox*>(editor_.data())) list->showPopup();
    return true;
}

void OptionTree::commitEditor() {
    if (editor_) view_->commitAndClose(editor_);
}

void OptionTree::cancelEditor() {
    if (editor_) view_->discard(editor_);
}

void OptionTree::editorOpened(QWidget* editor, int id) {
    editor_ = editor;
    editingId_ = id;
    // Starts clear, so that closing the editor without a commit reports nothing.
    committedId_ = 0;
}

void OptionTree::takeEditorValue(QWidget* editor, int id) {
    Row* r = row(id);
    // A value from an editor that is no longer the registered one is ignored.
    if (!r || editor != editor_) return;
    if (r->kind == OptionKind::Choice) {
        r->currentIndex = static_cast<QComboBox*>(editor)->currentIndex();
        r->item->setText(1, r->entries.value(r->currentIndex));
    } else if (r->kind == OptionKind::Number) {
        r->item->setText(1, static_cast<NumberEditor*>(editor)->text());
    } else {
        r->item->setText(1, static_cast<QLineEdit*>(editor)->text());
    }
    // Only noted here; editorClosed() emits the signal.
    committedId_ = id;
}

// The commit is reported once the editor has gone, so the receiver sees the row as it now is.
void OptionTree::editorClosed(QWidget* editor, int move) {
    if (editor != editor_) return;
    // Copied and cleared before the signal goes out: a receiver may open another editor, and its
    // registration must not be wiped afterwards.
    const int committed = committedId_;
    editor_ = nullptr;
    editingId_ = 0;
    committedId_ = 0;
    // Emitted for each commit, even when the value is the same as before.
    if (committed) emit valueCommitted(committed);
    view_->viewport()->update();
    // Comes last, so the receiver has handled the value before the selection changes.
    if (move != kStay) moveSelection(move == kForward);
}

void OptionTree::moveSelection(bool forward) {
    QTreeWidgetItem* current = view_->currentItem();
    QTreeWidgetItem* next = nullptr;
    if (!current) {
        next = view_->topLevelItem(0);
    } else {
        // Steps through rows as displayed: groups are visited and the children of a collapsed
        // group are skipped. Past either end the result is null and the selection stays. With no
        // current item, both directions start at the first top-level row.
        next = forward ? view_->itemBelow(current) : view_->itemAbove(current);
    }
    if (next) view_->setCurrentItem(next, 0, QItemSelectionModel::ClearAndSelect);
}

void OptionTree::onSelectionChanged() {
    int id = selectedId();
    if (const Row* r = row(id)) {
        helpTitle_->setText(r->label);
        helpText_->setText(r->help);
    } else {
        helpTitle_->setText(QStringLiteral("No Item Selected"));
        helpText_->setText(QStringLiteral("Select an item to see its description."));
    }
    // Sent with id 0 when the selection is empty, after the help pane has been updated.
    emit selectionChanged(id);
}

}  // namespace quillmark::ui

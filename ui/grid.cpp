/*
 * Implements a row-selecting table whose column descriptions decide how cells look and behave.
 * setColumns comes first, since appendRow creates one item per described column and the cell
 * setters change only items that exist. Password cells store their real text and are masked only
 * when painted, edited or read through shownText. A cell's tooltip is rebuilt from two separately
 * stored texts whenever either one changes.
 */
#include "ui/grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QStyledItemDelegate>
#include <algorithm>
#include <set>

namespace quillmark::ui {

namespace {

// A cell's own tooltip and its badge's text, which the shown tooltip joins.
constexpr int kOwnToolTipRole = Qt::UserRole + 1;
// Roles from Qt::UserRole upwards are left to applications, so these texts do not collide with
// data Qt itself reads.
constexpr int kBadgeTextRole = Qt::UserRole + 2;

// Shows one mask character per character of the value; the editor masks what is typed.
class PasswordCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the painted text changes: "abc" appears as "***" while the item keeps "abc". The length
    // stays visible.
    QString displayText(const QVariant& value, const QLocale&) const override {
        return QString(value.toString().size(), Grid::kMaskCharacter);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class chooses the editor by value type; the cast leaves one that is not a line
        // edit as it is.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

}  // namespace

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Tab moves the focus out of the grid instead of to the next cell.
    setTabKeyNavigation(false);

    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    verticalHeader()->hide();
    // A style's minimum section size could exceed kRowHeight and stretch the rows, so it is
    // lowered before the height is set.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    // Bold, 14 pixels from the top of the tallest letter to the bottom of the deepest one (the
    // character cell); a narrow sans-serif face so the header texts fit the fixed column widths.
    QFont bold(QStringLiteral("Arial"));
    bold.setStyleHint(QFont::SansSerif);
    bold.setBold(true);
    bold.setPixelSize(12);
    // Grows the font until its height reaches 14, stopping at pixel size 14 in any case. If size
    // 12 measures 13 and size 13 measures 15, the loop ends at 13.
    for (int size = 13; size <= 14 && QFontMetrics(bold).height() < 14; ++size) bold.setPixelSize(size);
    header->setFont(bold);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
}

void Grid::setColumns(std::vector<GridColumn> columns) {
    columns_ = std::move(columns);
    // Dropping the rows first keeps cells made for the old column kinds from surviving under the
    // new ones.
    setRowCount(0);
    setColumnCount(static_cast<int>(columns_.size()));
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn& column = columns_[static_cast<std::size_t>(c)];
        auto* headerItem = new QTableWidgetItem(column.header);
        headerItem->setTextAlignment(Qt::AlignCenter);
        setHorizontalHeaderItem(c, headerItem);
        setColumnWidth(c, column.width);
        if (column.kind == CellKind::Password) {
            // Created on first need and kept for later layouts; the grid owns it as parent, since
            // a view does not take ownership of a delegate.
            if (!passwordDelegate_) passwordDelegate_ = new PasswordCellDelegate(this);
            setItemDelegateForColumn(c, passwordDelegate_);
        } else {
            // Clears the masking delegate that an earlier layout may have set on this column
            // index.
            setItemDelegateForColumn(c, nullptr);
        }
    }
}

int Grid::appendRow() {
    const int row = rowCount();
    insertRow(row);
    setRowHeight(row, kRowHeight);
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn& column = columns_[static_cast<std::size_t>(c)];
        auto* item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column.kind == CellKind::Check) {
            flags |= Qt::ItemIsUserCheckable;
            // Setting a state is what makes the tick box appear; text cells get none. A tick box
            // column ignores its editable setting.
            item->setCheckState(Qt::Unchecked);
        } else if (column.editable) {
            flags |= Qt::ItemIsEditable;
        }
        // Replaces the default item flags, which would make every cell editable.
        item->setFlags(flags);
        item->setTextAlignment(column.alignment | Qt::AlignVCenter);
        setItem(row, c, item);
    }
    return row;
}

void Grid::setCellText(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = item(row, column)) cell->setText(text);
}

void Grid::setCellBadge(int row, int column, const QIcon& icon, const QString& toolTip) {
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setIcon(icon);
        cell->setData(kBadgeTextRole, toolTip);
        showToolTip(*cell);
    }
}

// Joins the stored texts, badge first, and skips empty ones: "Busy" and "a.pdf" give two lines,
// and clearing the badge text leaves "a.pdf" alone.
void Grid::showToolTip(QTableWidgetItem& cell) {
    QStringList lines;
    for (int role : {kBadgeTextRole, kOwnToolTipRole}) {
        const QString text = cell.data(role).toString();
        if (!text.isEmpty()) lines << text;
    }
    cell.setToolTip(lines.join(QLatin1Char('\n')));
}

QString Grid::cellToolTip(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->toolTip() : QString();
}

// Judged by the icon alone; a badge text set with a null icon does not count.
bool Grid::cellHasBadge(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell && !cell->icon().isNull();
}

void Grid::setCellToolTip(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setData(kOwnToolTipRole, text);
        showToolTip(*cell);
    }
}

QString Grid::cellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

QString Grid::shownText(int row, int column) const {
    const QString value = cellText(row, column);
    // cellText tolerates a column out of range, but indexing columns_ does not, so the range is
    // checked before the kind.
    if (column >= 0 && column < static_cast<int>(columns_.size()) &&
        columns_[static_cast<std::size_t>(column)].kind == CellKind::Password) {
        return QString(value.size(), kMaskCharacter);
    }
    return value;
}

// A missing cell, or one that never had a check state, reads as unticked.
bool Grid::isChecked(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell && cell->checkState() == Qt::Checked;
}

void Grid::setChecked(int row, int column, bool checked) {
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<int> Grid::highlightedRows() const {
    // The selection lists every cell, so one highlighted row of three columns arrives three times.
    // The set removes the repeats and sorts: rows 4 and 1 come back as 1, 4.
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

}  // namespace quillmark::ui

#pragma once
// The grid of the control kit: a table in list mode (a click highlights whole rows; Ctrl and Shift
// extend the highlight) with one header row and three cell kinds: tick boxes, text and masked
// password cells whose in-place editor masks the input too.

#include <QIcon>
#include <QString>
#include <QTableWidget>
#include <vector>

namespace quillmark::ui {

enum class CellKind { Check, Text, Password };

struct GridColumn {
    QString header;
    int width = 100;
    CellKind kind = CellKind::Text;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool editable = false;
};

class Grid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 18;
    static constexpr QChar kMaskCharacter = u'*';

    explicit Grid(QWidget* parent = nullptr);

    // Sets up the header row and the cell kind of every column; removes every row.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }

    // Appends a row of empty cells (tick boxes unticked) and returns its index (0 = first row
    // below the header).
    int appendRow();

    void setCellText(int row, int column, const QString& text);
    // The text shown while the pointer rests on the cell (below a badge's text).
    void setCellToolTip(int row, int column, const QString& text);
    // The cell's value; for a password cell the real text, not its mask.
    QString cellText(int row, int column) const;
    // What the cell shows: the mask for a password cell.
    QString shownText(int row, int column) const;

    // A picture before the cell's content with a text that explains it (a row's state), shown in
    // the tooltip above the cell's own; a null icon and an empty text take it away.
    void setCellBadge(int row, int column, const QIcon& icon, const QString& toolTip);
    QString cellToolTip(int row, int column) const;
    bool cellHasBadge(int row, int column) const;

    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);

    // Highlighted rows, top to bottom.
    std::vector<int> highlightedRows() const;

private:
    static void showToolTip(QTableWidgetItem& cell);

    std::vector<GridColumn> columns_;
    QAbstractItemDelegate* passwordDelegate_ = nullptr;  // shared by every password column
};

}  // namespace quillmark::ui

// Ruled tables: the rules a page's records draw, and the grids of them that are tables, the same
// however the grid is drawn.
#include "flow/ruled_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace quillmark::flow {
namespace {

// kInk is the default colour of the helpers below, so an expectation of kRed shows that a colour
// was carried over from its record and not taken from a default.
constexpr std::uint32_t kInk = 0x00202020;
constexpr std::uint32_t kRed = 0x000000FF;

// ---- Records ----

WriterRecord textRecord() {
    // A record without graphics. Tests put it first on the page so that the graphics after it
    // start at index 1, which shows that indices count the page's records and not just the
    // graphics.
    WriterRecord record;
    record.kind = kWriterTextBlock;
    record.payload = std::make_unique<WriterTextBlock>();
    return record;
}

// dx and dy are extents from (x, y), not an end point, and may be negative: (110, 20, -100, 0)
// runs from x = 110 back to 10. The width is fixed at 1, the default of stroke() too, so grids
// drawn either way expect the same rule width. The tests pass a style other than 0 for a dashed
// line.
WriterRecord lineRecord(int x, int y, int dx, int dy, std::uint32_t colour = kInk, int style = 0) {
    auto line = std::make_unique<WriterLine>();
    *line = {x, y, dx, dy, 1, colour, style};
    WriterRecord record;
    record.kind = kWriterLine;
    record.payload = std::move(line);
    return record;
}

WriterRecord shapeRecord(WriterShape shape) {
    WriterRecord record;
    record.kind = kWriterShape;
    record.payload = std::make_unique<WriterShape>(std::move(shape));
    return record;
}

// Paint without an outline: the caller adds verbs and points through addSegment() or rectangle().
WriterShape stroke(std::uint32_t colour = kInk, float width = 1) {
    WriterShape shape;
    shape.flags = kShapeStroked;
    shape.strokeColour = colour;
    shape.lineWidth = width;
    return shape;
}

// Each segment begins with its own Move, so it does not join on to the one before and a single
// shape can hold a whole grid. Verbs and points must grow in step: Move and Line take one point
// each, hence two of both.
void addSegment(WriterShape& shape, ShapePoint a, ShapePoint b) {
    shape.verbs.insert(shape.verbs.end(), {ShapeVerb::Move, ShapeVerb::Line});
    shape.points.insert(shape.points.end(), {a, b});
}

// Replaces the outline and keeps the paint of the shape passed in. Five verbs go with four points
// because Close takes none. The sides come in the order top, right, bottom, left, and the expected
// rules of a stroked rectangle are listed in that order.
WriterShape rectangle(WriterShape shape, float left, float top, float right, float bottom) {
    shape.verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Close};
    shape.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    return shape;
}

WriterShape fill(std::uint32_t colour = kInk) {
    WriterShape shape;
    shape.flags = kShapeFilled;
    shape.fillColour = colour;
    return shape;
}

// A rule from a to b drawn as a filled rectangle one unit thick around it.
WriterShape thinFill(ShapePoint a, ShapePoint b) {
    // Needs a to be left of b, or above it for a vertical rule. From (100, 50) to (200, 50) the
    // rectangle spans x 99.5 to 200.5 and y 49.5 to 50.5, so neighbouring edges overlap where they
    // meet. The exact comparison works for grid edges, whose two ends take y from the same value.
    if (a.y == b.y) return rectangle(fill(), a.x - 0.5f, a.y - 0.5f, b.x + 0.5f, a.y + 0.5f);
    return rectangle(fill(), a.x - 0.5f, a.y - 0.5f, a.x + 0.5f, b.y + 0.5f);
}

std::vector<Rule> rulesOf(std::vector<WriterRecord> records) {
    WriterPage page;
    // The count has to be read before the next line moves the records away.
    page.recordCount = static_cast<std::int32_t>(records.size());
    page.records = std::move(records);
    return rulesOfPage(page);
}

// Runs both stages, records to rules and rules to tables. The finder is handed the rules alone, so
// the record index in each rule is what leads from a table back to the page's records.
std::vector<RuledTable> tablesOf(std::vector<WriterRecord> records) {
    return findRuledTables(rulesOf(std::move(records)));
}

// ---- Grids ----

struct Grid {
    // Both lists ascend and hold one more value than there are columns or rows, since they name
    // the lines and not the cells.
    std::vector<float> xs;  // column edges
    std::vector<float> ys;  // row edges
};

// Columns are 100 wide and rows 30 high, so swapped axes would show. The values are whole because
// line records take integers. Several filters below name lines and stretches of this grid by
// number, so a change of its size has to be carried into them.
const Grid kThreeByThree{{100, 200, 300, 400}, {50, 80, 110, 140}};

// One stretch of a grid line between two neighbouring crossing lines.
struct CellEdge {
    bool horizontal;
    std::size_t line, stretch;
    ShapePoint from, to;
};

// Horizontal edges come first, line by line from the top, then the vertical ones from the left;
// `from` is the left or upper end. That order becomes the record order of the grids drawn per
// edge. A grid of 3 by 3 cells has 4 * 3 + 4 * 3 = 24 edges. Writing j + 1 < size, not j < size -
// 1, keeps an empty list from wrapping round.
std::vector<CellEdge> cellEdgesOf(const Grid& grid) {
    std::vector<CellEdge> edges;
    for (std::size_t i = 0; i < grid.ys.size(); ++i) {
        for (std::size_t j = 0; j + 1 < grid.xs.size(); ++j) {
            edges.push_back({true, i, j, {grid.xs[j], grid.ys[i]}, {grid.xs[j + 1], grid.ys[i]}});
        }
    }
    for (std::size_t j = 0; j < grid.xs.size(); ++j) {
        for (std::size_t i = 0; i + 1 < grid.ys.size(); ++i) {
            edges.push_back({false, j, i, {grid.xs[j], grid.ys[i]}, {grid.xs[j], grid.ys[i + 1]}});
        }
    }
    return edges;
}

using EdgeFilter = std::function<bool(const CellEdge&)>;
bool everyEdge(const CellEdge&) { return true; }

// One record per kept edge. Dropped edges leave no gap in the record indices, so a test must count
// the records after filtering.
std::vector<WriterRecord> gridAsLineRecords(const Grid& grid, const EdgeFilter& keep = everyEdge) {
    std::vector<WriterRecord> records;
    for (const CellEdge& edge : cellEdgesOf(grid)) {
        if (!keep(edge)) continue;
        // The casts cut off fractions, so this drawing suits grids with whole coordinates;
        // gridAsSegments() keeps floats.
        const int x = static_cast<int>(edge.from.x), y = static_cast<int>(edge.from.y);
        records.push_back(lineRecord(x, y, static_cast<int>(edge.to.x) - x, static_cast<int>(edge.to.y) - y));
    }
    return records;
}

// A stroked segment per cell edge, its ends where `place` puts them.
using EndPlacement = std::function<ShapePoint(const CellEdge&, bool atStart)>;
ShapePoint exactEnd(const CellEdge& edge, bool atStart) { return atStart ? edge.from : edge.to; }
// An edge's end moved along it, outwards when `by` is positive.
ShapePoint movedEnd(const CellEdge& edge, bool atStart, float by) {
    // The start moves against the direction of the edge and the end moves with it, which relies on
    // `from` being the left or upper end. With by = -1, an edge from x = 100 to 200 is drawn from
    // 101 to 199.
    ShapePoint p = exactEnd(edge, atStart);
    (edge.horizontal ? p.x : p.y) += atStart ? -by : by;
    return p;
}

// Like gridAsLineRecords(), but with float coordinates and with `place` asked once for each end,
// so a test can shorten, lengthen, shift or scale the strokes.
std::vector<WriterRecord> gridAsSegments(const Grid& grid, const EndPlacement& place,
                                         const EdgeFilter& keep = everyEdge) {
    std::vector<WriterRecord> records;
    for (const CellEdge& edge : cellEdgesOf(grid)) {
        if (!keep(edge)) continue;
        WriterShape shape = stroke();
        addSegment(shape, place(edge, true), place(edge, false));
        records.push_back(shapeRecord(std::move(shape)));
    }
    return records;
}

// Full-length lines in a single record, 8 segments for kThreeByThree. Nothing is cut at the
// crossings, so the finder has to work out the cells from lines that pass through each other.
std::vector<WriterRecord> gridAsOnePath(const Grid& grid) {
    WriterShape shape = stroke();
    for (float y : grid.ys) addSegment(shape, {grid.xs.front(), y}, {grid.xs.back(), y});
    for (float x : grid.xs) addSegment(shape, {x, grid.ys.front()}, {x, grid.ys.back()});
    std::vector<WriterRecord> records;
    records.push_back(shapeRecord(std::move(shape)));
    return records;
}

// Cells are drawn row by row, so record r * columns + c is the cell in row r, column c; in
// kThreeByThree record 4 is the middle one. An edge between two cells is drawn twice, once by each
// neighbour.
std::vector<WriterRecord> gridAsCellRectangles(const Grid& grid) {
    std::vector<WriterRecord> records;
    for (std::size_t i = 0; i + 1 < grid.ys.size(); ++i) {
        for (std::size_t j = 0; j + 1 < grid.xs.size(); ++j) {
            records.push_back(shapeRecord(rectangle(stroke(), grid.xs[j], grid.ys[i], grid.xs[j + 1], grid.ys[i + 1])));
        }
    }
    return records;
}

std::vector<WriterRecord> gridAsThinFills(const Grid& grid) {
    std::vector<WriterRecord> records;
    for (const CellEdge& edge : cellEdgesOf(grid)) records.push_back(shapeRecord(thinFill(edge.from, edge.to)));
    return records;
}

// The cells' borders, a row per line: each cell as "TLBR" with '.' for an edge no rule draws.
std::string bordersOf(const RuledTable& table) {
    // A missing inner rule shows in both cells that share it: "TLB. T.BR" has no rule between the
    // two, so the left cell lacks R and the right one lacks L.
    std::string out;
    for (std::size_t r = 0; r < table.rows(); ++r) {
        for (std::size_t c = 0; c < table.columns(); ++c) {
            const TableCellBorders& cell = table.cell(r, c);
            out += cell.top ? 'T' : '.';
            out += cell.left ? 'L' : '.';
            out += cell.bottom ? 'B' : '.';
            out += cell.right ? 'R' : '.';
            out += c + 1 < table.columns() ? " " : "\n";
        }
    }
    return out;
}

// Must keep to the layout of bordersOf() to the character, a space between cells and a line break
// after the last, because the two strings are compared whole.
std::string fullyRuled(std::size_t rows, std::size_t columns) {
    std::string out;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) out += c + 1 < columns ? "TLBR " : "TLBR\n";
    }
    return out;
}

void expectEdges(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 0.01f) {
    // Guards the indexing below. A failed ASSERT returns from this helper alone, so the calling
    // test goes on to its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "edge " << i;
}

// The range is half open: indicesFrom(1, 4) gives 1, 2, 3. `end` must not be below `first`, or the
// unsigned difference wraps to a huge size.
std::vector<std::size_t> indicesFrom(std::size_t first, std::size_t end) {
    std::vector<std::size_t> indices(end - first);
    std::iota(indices.begin(), indices.end(), first);
    return indices;
}

// ---- The rules of records ----

TEST(RulesOfPage, StraightSegmentsThinFillsAndLinesAreRules) {
    struct Expected {
        bool horizontal;
        // position is the y of a horizontal rule or the x of a vertical one; from and to lie on
        // the other axis, with the smaller value first whichever way the rule was drawn.
        float position, from, to, width;
        std::uint32_t colour;
        // False when the record paints something besides opaque rules, so that leaving it out in
        // favour of table borders would change the page.
        bool onlyRules;
    };
    struct Case {
        std::string name;
        // A factory and not a record: a braced list copies its elements into the vector, and a
        // function can be copied, while the record is built when its case runs and is then moved
        // on to the page.
        std::function<WriterRecord()> record;
        std::vector<Expected> rules;
    };
    const std::vector<Case> cases{
        {"a stroked rectangle gives its four sides",
         [] { return shapeRecord(rectangle(stroke(kRed, 2), 10, 20, 110, 70)); },
         {{true, 20, 10, 110, 2, kRed, true},
          {false, 110, 20, 70, 2, kRed, true},
          {true, 70, 10, 110, 2, kRed, true},
          {false, 10, 20, 70, 2, kRed, true}}},
        {"a segment off by less than half a unit lies on its mean",
         [] {
             // The ends differ by 0.4 in y, and the rule is expected at their mean, (20 + 20.4) /
             // 2 = 20.2.
             WriterShape shape = stroke();
             addSegment(shape, {10, 20}, {90, 20.4f});
             return shapeRecord(std::move(shape));
         },
         {{true, 20.2f, 10, 90, 1, kInk, true}}},
        {"a slanted segment is none, and taints the record's other rules",
         [] {
             // The second segment drops 1 unit, against 0.4 in the case above, and gives no rule.
             // The first is still reported, but marked so that its record stays on the page.
             WriterShape shape = stroke();
             addSegment(shape, {10, 20}, {90, 20});
             addSegment(shape, {10, 20}, {90, 21});
             return shapeRecord(std::move(shape));
         },
         {{true, 20, 10, 90, 1, kInk, false}}},
        {"a curve is none, and taints the record's other rules",
         [] {
             WriterShape shape = stroke();
             // Move and Line take one point each and Curve takes three, which makes the five
             // points. The line runs from x = 90 back to 10, yet its rule is expected from 10 to
             // 90.
             shape.verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Curve};
             shape.points = {{90, 20}, {10, 20}, {0, 20}, {0, 30}, {10, 30}};
             return shapeRecord(std::move(shape));
         },
         {{true, 20, 10, 90, 1, kInk, false}}},
        {"a see-through stroke: a rule that an opaque border cannot stand in for",
         [] {
             WriterShape shape = stroke();
             // Unlike a dashed stroke, which gives no rule at all, this one still counts as a
             // rule; just the flag that its record draws nothing but rules is lost.
             shape.strokeOpacity = 0.5f;
             addSegment(shape, {10, 20}, {90, 20});
             return shapeRecord(std::move(shape));
         },
         {{true, 20, 10, 90, 1, kInk, false}}},
        {"a zero-length segment draws nothing",
         [] {
             WriterShape shape = stroke();
             addSegment(shape, {10, 20}, {10, 20});
             return shapeRecord(std::move(shape));
         },
         {}},
        {"a dashed stroke is none", [] {
             // All four sides are straight, so it is the dash alone that keeps them from being
             // rules.
             WriterShape shape = rectangle(stroke(), 10, 20, 110, 70);
             shape.dash = {3, 3};
             return shapeRecord(std::move(shape));
         }, {}},
        {"a thin horizontal fill is a rule along its middle",
         [] { return shapeRecord(rectangle(fill(kRed), 10, 20, 110, 21.5f)); },
         {{true, 20.75f, 10, 110, 1.5f, kRed, true}}},
        {"a thin vertical fill drawn back to its start",
         [] {
             // Closed by a fourth Line back to the first point instead of Close, which needs a
             // fifth point. The fill spans x 30 to 31, so the rule lies at 30.5 with width 1 and
             // runs from y = 10 to 90.
             WriterShape shape = fill();
             shape.verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line};
             shape.points = {{30, 10}, {31, 10}, {31, 90}, {30, 90}, {30, 10}};
             return shapeRecord(std::move(shape));
         },
         {{false, 30.5f, 10, 90, 1, kInk, true}}},
        {"a fill 2 units thick is an area", [] { return shapeRecord(rectangle(fill(), 10, 20, 110, 22)); }, {}},
        {"a fill less than 4 times as long as thick is an area",
         [] { return shapeRecord(rectangle(fill(), 10, 20, 15, 21.5f)); }, {}},
        {"a shaded cell with a border: the sides, but the record paints an area too",
         [] {
             // Adding the fill flag keeps the stroke flag, so the four sides are still found. If a
             // table took the record, its shading would be lost, hence false in each expected
             // rule.
             WriterShape shape = rectangle(stroke(), 10, 20, 110, 70);
             shape.flags |= kShapeFilled;
             return shapeRecord(std::move(shape));
         },
         {{true, 20, 10, 110, 1, kInk, false},
          {false, 110, 20, 70, 1, kInk, false},
          {true, 70, 10, 110, 1, kInk, false},
          {false, 10, 20, 70, 1, kInk, false}}},
        {"an outline whose points do not match its verbs is skipped",
         [] {
             // Four of the five verbs take a point and three points are left. The whole outline is
             // expected to give nothing, not just the side that lacks its end.
             WriterShape shape = rectangle(stroke(), 10, 20, 110, 70);
             shape.points.pop_back();
             return shapeRecord(std::move(shape));
         },
         {}},
        {"a line record drawn right to left", [] { return lineRecord(110, 20, -100, 0); },
         {{true, 20, 10, 110, 1, kInk, true}}},
        {"a vertical line record", [] { return lineRecord(30, 10, 0, 80, kRed); },
         {{false, 30, 10, 90, 1, kRed, true}}},
        {"a slanted line record", [] { return lineRecord(10, 10, 80, 1); }, {}},
        {"a line record of no length", [] { return lineRecord(10, 10, 0, 0); }, {}},
        {"a dashed line record", [] { return lineRecord(10, 10, 80, 0, kInk, 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WriterRecord> records;
        records.push_back(textRecord());
        records.push_back(c.record());
        const std::vector<Rule> rules = rulesOf(std::move(records));
        // Must stop the test on a mismatch, since the loop indexes both lists by i. The rules are
        // compared in order, so they have to come out in the order the outline draws them.
        ASSERT_EQ(rules.size(), c.rules.size());
        for (std::size_t i = 0; i < rules.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = c.rules[i];
            EXPECT_EQ(rules[i].horizontal, e.horizontal);
            // EXPECT_FLOAT_EQ allows a few units in the last place, so a position worked out as a
            // mean need not match the literal to the last bit.
            EXPECT_FLOAT_EQ(rules[i].position, e.position);
            EXPECT_FLOAT_EQ(rules[i].from, e.from);
            EXPECT_FLOAT_EQ(rules[i].to, e.to);
            EXPECT_FLOAT_EQ(rules[i].width, e.width);
            EXPECT_EQ(rules[i].colour, e.colour);
            // The graphics record is second on the page, after the text record.
            EXPECT_EQ(rules[i].record, 1u);
            EXPECT_EQ(rules[i].recordDrawsOnlyRules, e.onlyRules);
        }
    }
}

// ---- Tables ----

TEST(RuledTables, AGridDrawnAnyWayGivesTheSameTable) {
    struct Case {
        std::string name;
        // A plain function pointer cannot carry a default argument, so gridAsLineRecords(), with
        // its second parameter, has to be wrapped in a lambda; a lambda without captures converts
        // to this type.
        std::vector<WriterRecord> (*draw)(const Grid&);
    };
    const std::vector<Case> cases{
        {"one stroked path of all the lines", [](const Grid& g) { return gridAsOnePath(g); }},
        {"a line record per cell edge", [](const Grid& g) { return gridAsLineRecords(g); }},
        {"a stroked rectangle per cell", gridAsCellRectangles},
        {"a thin filled rectangle per cell edge", gridAsThinFills},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WriterRecord> records;
        records.push_back(textRecord());
        for (WriterRecord& record : c.draw(kThreeByThree)) records.push_back(std::move(record));
        // Taken before the records are moved away. It includes the text record: 24 line records
        // make it 25 and the expected indices 1 to 24, while the single path makes it 2 and leaves
        // index 1.
        const std::size_t count = records.size();
        const std::vector<RuledTable> tables = tablesOf(std::move(records));
        ASSERT_EQ(tables.size(), 1u);
        const RuledTable& table = tables[0];
        expectEdges(table.columnEdges, kThreeByThree.xs);
        expectEdges(table.rowEdges, kThreeByThree.ys);
        EXPECT_EQ(bordersOf(table), fullyRuled(3, 3));
        EXPECT_FLOAT_EQ(table.ruleWidth, 1);
        EXPECT_EQ(table.ruleColour, kInk);
        EXPECT_EQ(table.records, indicesFrom(1, count)) << "every graphics record, not the text";
    }
}

TEST(RuledTables, MissingInnerRulesMergeCells) {
    struct Case {
        std::string name;
        // Returns true for the edges to draw; each case negates a description of the edges it
        // leaves out.
        EdgeFilter keep;
        std::vector<float> columns, rows;
        std::string borders;
        // The merged cells: each cell's span, then "s" where it starts a merge down, "c" where it
        // continues one, "-" where neither.
        std::string merges;
        std::vector<std::array<int, 4>> extra = {};  // line records after the grid's: x, y, dx, dy
    };
    const std::vector<Case> cases{
        {"no rule between the first two cells of the middle row",
         [](const CellEdge& e) { return !(!e.horizontal && e.line == 1 && e.stretch == 1); },
         {100, 200, 300, 400}, {50, 80, 110, 140},
         "TLBR TLBR TLBR\n"
         "TLB. T.BR TLBR\n"
         "TLBR TLBR TLBR\n",
         "1- 1- 1-\n2- 0- 1-\n1- 1- 1-\n"},
        {"half a rule where a row has none stays drawn by its record",
         [](const CellEdge& e) { return !(!e.horizontal && e.line == 1 && e.stretch == 1); },
         {100, 200, 300, 400}, {50, 80, 110, 140},
         "TLBR TLBR TLBR\n"
         "TLB. T.BR TLBR\n"
         "TLBR TLBR TLBR\n",
         "1- 1- 1-\n2- 0- 1-\n1- 1- 1-\n",
         {{200, 80, 0, 12}}},
        {"no rule under the last cell of the first row",
         [](const CellEdge& e) { return !(e.horizontal && e.line == 1 && e.stretch == 2); },
         {100, 200, 300, 400}, {50, 80, 110, 140},
         "TLBR TLBR TL.R\n"
         "TLBR TLBR .LBR\n"
         "TLBR TLBR TLBR\n",
         "1- 1- 1s\n1- 1- 1c\n1- 1- 1-\n"},
        {"cells whose missing rules leave no rectangle keep apart",
         [](const CellEdge& e) {
             // The two missing edges join the middle row's first cell to the one on its right and
             // to the one above, an L of three cells. The merge to the right is kept; the one
             // downwards is not, as the upper cell spans one column and the lower one two.
             return !((!e.horizontal && e.line == 1 && e.stretch == 1) || (e.horizontal && e.line == 1 && e.stretch == 0));
         },
         {100, 200, 300, 400}, {50, 80, 110, 140},
         "TL.R TLBR TLBR\n"
         ".LB. T.BR TLBR\n"
         "TLBR TLBR TLBR\n",
         "1- 1- 1-\n2- 0- 1-\n1- 1- 1-\n"},
        {"a header row across the table",
         [](const CellEdge& e) { return !(!e.horizontal && (e.line == 1 || e.line == 2) && e.stretch == 0); },
         {100, 200, 300, 400}, {50, 80, 110, 140},
         "TLB. T.B. T.BR\n"
         "TLBR TLBR TLBR\n"
         "TLBR TLBR TLBR\n",
         "3- 0- 0-\n1- 1- 1-\n1- 1- 1-\n"},
        {"a column line ruled nowhere is no column", [](const CellEdge& e) { return e.horizontal || e.line != 2; },
         {100, 200, 400}, {50, 80, 110, 140},
         "TLBR TLBR\n"
         "TLBR TLBR\n"
         "TLBR TLBR\n",
         "1- 1-\n1- 1-\n1- 1-\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WriterRecord> records = gridAsLineRecords(kThreeByThree, c.keep);
        // Marks where the grid's records end, so it must be read before the extra ones are added:
        // 23 when one edge is left out, 22 when two are.
        const std::size_t gridRecords = records.size();
        for (const auto& [x, y, dx, dy] : c.extra) records.push_back(lineRecord(x, y, dx, dy));
        const std::vector<RuledTable> tables = tablesOf(std::move(records));
        ASSERT_EQ(tables.size(), 1u);
        expectEdges(tables[0].columnEdges, c.columns);
        expectEdges(tables[0].rowEdges, c.rows);
        EXPECT_EQ(bordersOf(tables[0]), c.borders);
        // One entry per cell, row by row, which is why a new line starts after every columns()
        // entries below.
        const std::vector<CellMerge> merges = mergedCells(tables[0]);
        std::string merged;
        for (std::size_t i = 0; i < merges.size(); ++i) {
            merged += std::to_string(merges[i].span);
            merged += merges[i].vertical == VerticalMerge::Starts ? 's' : merges[i].vertical == VerticalMerge::Continues ? 'c' : '-';
            merged += (i + 1) % tables[0].columns() == 0 ? '\n' : ' ';
        }
        EXPECT_EQ(merged, c.merges);
        // The borders show the missing edges, but every grid record that was drawn is still taken,
        // and none of the extra ones.
        EXPECT_EQ(tables[0].records, indicesFrom(0, gridRecords));
    }
}

TEST(RuledTables, SeparateGridsAreSeparateTables) {
    // A at the top left, C beside it, B just below A (5 units under it, no rule joining them).
    const Grid a{{100, 200, 300}, {50, 80, 110}};
    // Shares its outer x values, 100 and 300, with A, and starts 5 units below A's last line at
    // 110. The two must not be joined across that gap, though their frames line up.
    const Grid b{{100, 150, 250, 300}, {115, 145, 175}};
    const Grid c{{400, 450, 500}, {50, 70, 90, 110}};
    std::vector<WriterRecord> records;
    for (const Grid* grid : {&a, &b, &c}) {
        for (WriterRecord& record : gridAsLineRecords(*grid)) records.push_back(std::move(record));
    }
    // The grids are drawn again just to count their records: 12 for A and 17 each for B and C, so
    // the ranges are 0 to 12, 12 to 29 and 29 to 46, each without its end.
    const std::size_t aEnd = gridAsLineRecords(a).size(), bEnd = aEnd + gridAsLineRecords(b).size();
    const std::size_t cEnd = records.size();

    const std::vector<RuledTable> tables = tablesOf(std::move(records));
    ASSERT_EQ(tables.size(), 3u);
    struct Expected {
        const Grid& grid;
        std::vector<std::size_t> records;
    };
    // Drawn as A, B, C but expected as A, C, B: A and C both start at y = 50 with A further left,
    // and B starts at 115. Each table must still name its own records by their place on the page.
    const Expected expected[] = {{a, indicesFrom(0, aEnd)}, {c, indicesFrom(bEnd, cEnd)}, {b, indicesFrom(aEnd, bEnd)}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectEdges(tables[i].columnEdges, expected[i].grid.xs);
        expectEdges(tables[i].rowEdges, expected[i].grid.ys);
        EXPECT_EQ(bordersOf(tables[i]), fullyRuled(expected[i].grid.ys.size() - 1, expected[i].grid.xs.size() - 1));
        EXPECT_EQ(tables[i].records, expected[i].records);
    }
}

TEST(RuledTables, GraphicsThatAreNoTable) {
    struct Case {
        std::string name;
        std::function<std::vector<WriterRecord>()> records;
    };
    auto one = [](WriterShape shape) {
        std::vector<WriterRecord> records;
        records.push_back(shapeRecord(std::move(shape)));
        return records;
    };
    const std::vector<Case> cases{
        {"a lone rectangle", [&] { return one(rectangle(stroke(), 100, 50, 400, 140)); }},
        {"a single row of cells", [] { return gridAsLineRecords({{100, 200, 300, 400}, {50, 80}}); }},
        {"only horizontal rules",
         [] { return gridAsLineRecords(kThreeByThree, [](const CellEdge& e) { return e.horizontal; }); }},
        {"a grid turned on its side",
         [&] {
             // Four parallel lines at 45 degrees crossed by four at right angles to them. They do
             // enclose 3 by 3 cells, but each segment is slanted, so none is a rule.
             WriterShape shape = stroke();
             for (float t : {0.0f, 50.0f, 100.0f, 150.0f}) {
                 addSegment(shape, {100 + t, 200 - t}, {250 + t, 350 - t});
                 addSegment(shape, {100 + t, 200 + t}, {250 + t, 50 + t});
             }
             return one(std::move(shape));
         }},
        {"a grid of curves",
         [&] {
             WriterShape shape = stroke();
             // The control points lie at one and two thirds of the way along the line from a to b,
             // so each curve looks like a straight line of kThreeByThree. It still must not count
             // as a rule, because it is drawn with a Curve verb.
             auto curve = [&](ShapePoint a, ShapePoint b) {
                 shape.verbs.insert(shape.verbs.end(), {ShapeVerb::Move, ShapeVerb::Curve});
                 shape.points.insert(shape.points.end(), {a, {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3},
                                                          {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3}, b});
             };
             for (float y : kThreeByThree.ys) curve({100, y}, {400, y});
             for (float x : kThreeByThree.xs) curve({x, 50}, {x, 140});
             return one(std::move(shape));
         }},
        {"shaded cells without rules",
         [] {
             // Each fill is 100 by 30 units, far too thick for a rule, and has no stroke. The
             // edges where neighbours meet must not be taken for rules.
             std::vector<WriterRecord> records;
             for (int r = 0; r < 3; ++r) {
                 for (int c = 0; c < 3; ++c) {
                     records.push_back(shapeRecord(rectangle(fill(), 100.0f + 100 * c, 50.0f + 30 * r,
                                                             200.0f + 100 * c, 80.0f + 30 * r)));
                 }
             }
             return records;
         }},
        {"a dashed grid",
         [] {
             // The same edges as gridAsLineRecords() draws, with style 1 in place of 0, so the
             // dash is the sole difference from a grid that is a table.
             std::vector<WriterRecord> records;
             for (const CellEdge& edge : cellEdgesOf(kThreeByThree)) {
                 records.push_back(lineRecord(int(edge.from.x), int(edge.from.y), int(edge.to.x - edge.from.x),
                                              int(edge.to.y - edge.from.y), kInk, 1));
             }
             return records;
         }},
        {"rules inside a frame that stop well short of it",
         [&] {
             // The inner rules cross one another but end 6 units inside the frame: x = 200 and 300
             // run from y = 56 to 134, and y = 80 and 110 from x = 106 to 394. A gap of 1 unit is
             // bridged in SmallGapsAndOffsetsAreTolerated; this one must not be.
             WriterShape shape = rectangle(stroke(), 100, 50, 400, 140);
             std::vector<WriterRecord> records;
             records.push_back(shapeRecord(std::move(shape)));
             for (int x : {200, 300}) records.push_back(lineRecord(x, 56, 0, 78));
             for (int y : {80, 110}) records.push_back(lineRecord(106, y, 288, 0));
             return records;
         }},
        {"rows that run out past the outer column rules (a table open at its sides)",
         [] {
             return gridAsLineRecords({{40, 100, 200, 300, 400, 460}, {50, 80, 110, 140}}, [](const CellEdge& e) {
                 return e.horizontal || (e.line != 0 && e.line != 5);
             });
         }},
        {"rows that run out past the left column rule, each cell edge a stroke a unit short of its crossings",
         [] {
             // Here the rows run on to the left alone, and in pieces: around x = 100 one stroke
             // ends at 99 and the next starts at 101. The rows must still be seen to pass the
             // column rule across that gap of 2 units.
             return gridAsSegments(
                 {{40, 100, 200, 300, 400}, {50, 80, 110, 140}},
                 [](const CellEdge& e, bool atStart) { return movedEnd(e, atStart, -1); },
                 [](const CellEdge& e) { return e.horizontal || e.line != 0; });
         }},
        {"graph paper: more columns than a table may have",
         [] {
             // 81 vertical lines make 80 columns. ALargeTableDrawnPerCellEdgeIsOneTable expects 40
             // columns to be accepted, so the limit lies between the two.
             Grid paper;
             for (int i = 0; i <= 80; ++i) paper.xs.push_back(100.0f + 10 * i);
             for (int i = 0; i <= 5; ++i) paper.ys.push_back(100.0f + 10 * i);
             return gridAsOnePath(paper);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(tablesOf(c.records()).empty());
    }
}

// Rules that touch a table without framing cells of it: the table is the grid without them, and
// their records stay.
TEST(RuledTables, StrayRulesTouchingATableAreNotPartOfIt) {
    struct Case {
        std::string name;
        std::vector<std::array<int, 4>> strays;  // line records: x, y, dx, dy
    };
    // The first and last cases even close a box against the table: x 200 to 300 by y 20 to 50
    // above it, and x 400 to 460 by y 60 to 100 beside it. Neither may add a row or a column, and
    // the box's lines at y = 60 and 100 may not split the rows they touch.
    const std::vector<Case> cases{
        {"a rule above the table that the inner column rules run up to",
         {{150, 20, 200, 0}, {200, 20, 0, 30}, {300, 20, 0, 30}}},
        {"a line leading off the right side", {{400, 95, 200, 0}}},
        {"a line hanging under the table", {{250, 140, 0, 100}}},
        {"a box against the right side", {{400, 60, 60, 0}, {460, 60, 0, 40}, {400, 100, 60, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WriterRecord> records = gridAsLineRecords(kThreeByThree);
        const std::size_t gridRecords = records.size();
        for (const auto& [x, y, dx, dy] : c.strays) records.push_back(lineRecord(x, y, dx, dy));
        const std::vector<RuledTable> tables = tablesOf(std::move(records));
        ASSERT_EQ(tables.size(), 1u);
        expectEdges(tables[0].columnEdges, kThreeByThree.xs);
        expectEdges(tables[0].rowEdges, kThreeByThree.ys);
        EXPECT_EQ(bordersOf(tables[0]), fullyRuled(3, 3));
        // The strays come after the grid on the page, so the expected range ends just before them.
        EXPECT_EQ(tables[0].records, indicesFrom(0, gridRecords));
    }
}

// A writer leaves out the records a table draws; a record with anything else in it, or a rule the
// table's borders would not draw the same, stays.
TEST(RuledTables, OnlyRecordsTheTableDrawsWhollyAreTaken) {
    struct Case {
        std::string name;
        std::function<void(std::vector<WriterRecord>&)> change;  // of the grid as a stroked rectangle per cell
        std::vector<std::size_t> left;                           // records not taken
    };
    // Each case changes one record, and that one is expected to stay on the page while the grid is
    // found as before. The line outside the table lies at y = 300, below the last row line at 140;
    // the stub leaves x = 200 at y = 95, between two row lines; the overrun goes on to x = 450,
    // past the frame at 400.
    const std::vector<Case> cases{
        {"a cell also draws a curve",
         [](std::vector<WriterRecord>& records) {
             // The curve lies inside the middle cell, x 200 to 300 by y 80 to 110, so it would
             // vanish from the table if the record were taken.
             WriterShape& shape = *records[4].shape();
             shape.verbs.insert(shape.verbs.end(), {ShapeVerb::Move, ShapeVerb::Curve});
             shape.points.insert(shape.points.end(), {{210, 90}, {230, 85}, {250, 95}, {270, 90}});
         },
         {4}},
        {"a cell is shaded too",
         [](std::vector<WriterRecord>& records) { records[0].shape()->flags |= kShapeFilled; }, {0}},
        {"a cell is ruled in another colour",
         [](std::vector<WriterRecord>& records) { records[8].shape()->strokeColour = kRed; }, {8}},
        {"a cell is ruled thicker", [](std::vector<WriterRecord>& records) { records[2].shape()->lineWidth = 3; }, {2}},
        {"a record also rules a line outside the table",
         [](std::vector<WriterRecord>& records) { addSegment(*records[5].shape(), {100, 300}, {400, 300}); }, {5}},
        {"a cell also draws a stub off a column rule (no row line)",
         [](std::vector<WriterRecord>& records) { addSegment(*records[4].shape(), {200, 95}, {230, 95}); }, {4}},
        {"a record's rule runs past the table's frame",
         [](std::vector<WriterRecord>& records) { addSegment(*records[3].shape(), {100, 80}, {450, 80}); }, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WriterRecord> records = gridAsCellRectangles(kThreeByThree);
        c.change(records);
        const std::size_t count = records.size();
        const std::vector<RuledTable> tables = tablesOf(std::move(records));
        ASSERT_EQ(tables.size(), 1u);
        expectEdges(tables[0].columnEdges, kThreeByThree.xs);
        expectEdges(tables[0].rowEdges, kThreeByThree.ys);
        EXPECT_EQ(bordersOf(tables[0]), fullyRuled(3, 3));
        // The table's colour and width stay those of the other cells, also where one cell is red
        // or 3 units wide. That is why such a record cannot be replaced by the table's borders,
        // although its rules still count as borders.
        EXPECT_EQ(tables[0].ruleColour, kInk);
        EXPECT_FLOAT_EQ(tables[0].ruleWidth, 1);
        std::vector<std::size_t> taken;
        // Everything not listed in `left` must be taken, in ascending order.
        for (std::size_t i = 0; i < count; ++i) {
            if (std::find(c.left.begin(), c.left.end(), i) == c.left.end()) taken.push_back(i);
        }
        EXPECT_EQ(tables[0].records, taken);
    }
}

// Rules that stop short of the lines they run into, run past them, or lie a little off them still
// make the grid they mean.
TEST(RuledTables, SmallGapsAndOffsetsAreTolerated) {
    struct Case {
        std::string name;
        EndPlacement end;    // where each cell edge's ends are drawn
        // Applied to every coordinate after `end` has placed it, so gaps and offsets would scale
        // along with the grid.
        float scale, offset;  // of the whole page
    };
    const std::vector<Case> cases{
        {"inner rules stop 1 unit short of the frame",
         [](const CellEdge& e, bool atStart) {
             const bool inner = e.line != 0 && e.line != 3;
             const bool atFrame = atStart ? e.stretch == 0 : e.stretch == 2;
             return inner && atFrame ? movedEnd(e, atStart, -1) : exactEnd(e, atStart);
         },
         1, 0},
        {"every cell edge stops 1 unit short at both ends",
         [](const CellEdge& e, bool atStart) { return movedEnd(e, atStart, -1); }, 1, 0},
        {"every cell edge runs 2 units past its crossings",
         [](const CellEdge& e, bool atStart) { return movedEnd(e, atStart, 2); }, 1, 0},
        {"rules drawn a unit and a half off their line",
         [](const CellEdge& e, bool atStart) {
             // Stretch 1 is the odd one, so the middle third of each line is shifted: the row line
             // at y = 80 is drawn at 80, then 81.5, then 80 again. The three pieces must be read
             // as one line.
             ShapePoint p = exactEnd(e, atStart);
             (e.horizontal ? p.y : p.x) += (e.stretch % 2 ? 1.5f : 0);
             return p;
         },
         1, 0},
        {"far from the page's origin", exactEnd, 1, 1e6f},
        {"at a huge scale", exactEnd, 1e30f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Strokes and not line records, because scaled coordinates such as 4e32 do not fit an int.
        // At that size the product of two coordinates overflows a float, and adding a fixed
        // tolerance of 1 changes nothing. With an offset of 1e6, neighbouring floats are 0.0625
        // apart, so the grid's whole numbers stay exact.
        std::vector<WriterRecord> records = gridAsSegments(kThreeByThree, [&](const CellEdge& e, bool atStart) {
            const ShapePoint p = c.end(e, atStart);
            return ShapePoint{p.x * c.scale + c.offset, p.y * c.scale + c.offset};
        });
        const std::vector<RuledTable> tables = tablesOf(std::move(records));
        ASSERT_EQ(tables.size(), 1u);
        std::vector<float> columns, rows;
        for (float x : kThreeByThree.xs) columns.push_back(x * c.scale + c.offset);
        for (float y : kThreeByThree.ys) rows.push_back(y * c.scale + c.offset);
        // The tolerance grows with the page. One unit leaves room for a line whose pieces are 1.5
        // apart to be placed somewhere between them.
        expectEdges(tables[0].columnEdges, columns, 1.0f * c.scale);
        expectEdges(tables[0].rowEdges, rows, 1.0f * c.scale);
        EXPECT_EQ(bordersOf(tables[0]), fullyRuled(3, 3));
    }
}

// A long table drawn one line record per cell edge: thousands of rules join into one grid.
TEST(RuledTables, ALargeTableDrawnPerCellEdgeIsOneTable) {
    Grid grid;
    for (int i = 0; i <= 40; ++i) grid.xs.push_back(20.0f + 12 * i);
    for (int i = 0; i <= 150; ++i) grid.ys.push_back(30.0f + 10 * i);
    std::vector<WriterRecord> records = gridAsLineRecords(grid);
    const std::size_t count = records.size();
    // Makes sure the test keeps its size: 151 * 40 horizontal and 41 * 150 vertical edges make
    // 12190 records.
    ASSERT_GT(count, 12000u);
    const std::vector<RuledTable> tables = tablesOf(std::move(records));
    ASSERT_EQ(tables.size(), 1u);
    expectEdges(tables[0].columnEdges, grid.xs);
    expectEdges(tables[0].rowEdges, grid.ys);
    EXPECT_EQ(bordersOf(tables[0]), fullyRuled(150, 40));
    EXPECT_EQ(tables[0].records.size(), count);
}

}  // namespace
}  // namespace quillmark::flow

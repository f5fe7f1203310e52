#include "flow/ruled_tables.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>
#include <utility>

#include "records/shape_geometry.h"

namespace quillmark::flow {
namespace {

// ---- The rules of the page's records ----

// A segment that moves less than this across is horizontal or vertical: the layout rounds each
// point on its own, so a straight rule may come back a fraction of a unit off.
constexpr double kStraight = 0.5;
// A filled rectangle thinner than this, and this many times as long as thick, is a rule.
constexpr float kThickestFilledRule = 2.0f;
constexpr float kRuleLength = 4.0f;

Rule axisRule(bool horizontal, double position, double a, double b, float width, std::uint32_t colour,
              std::size_t record) {
    Rule rule;
    rule.horizontal = horizontal;
    rule.position = static_cast<float>(position);
    rule.from = static_cast<float>(std::min(a, b));
    rule.to = static_cast<float>(std::max(a, b));
    rule.width = std::max(0.0f, width);
    rule.colour = colour;
    rule.record = record;
    return rule;
}

void addLineRules(const WriterLine& line, std::size_t record, std::vector<Rule>& rules) {
    if (line.style != 0) return;  // dashed: a table's border would draw it solid
    const double x = line.x, y = line.y;
    const double width = line.lineWidth;
    if (line.dy == 0 && line.dx != 0) {
        rules.push_back(axisRule(true, y, x, x + line.dx, static_cast<float>(width), line.colour, record));
    } else if (line.dx == 0 && line.dy != 0) {
        rules.push_back(axisRule(false, x, y, y + line.dy, static_cast<float>(width), line.colour, record));
    }
}

// The box of an outline that is one rectangle with horizontal and vertical sides: four corners,
// closed, or back at its start on a fifth point.
std::optional<OutlineBox> rectangleOf(const WriterShape& shape) {
    const std::vector<ShapeVerb>& verbs = shape.verbs;
    std::size_t lines = 0;
    for (std::size_t i = 1; i < verbs.size(); ++i) {
        const bool last = i + 1 == verbs.size();
        if (verbs[i] == ShapeVerb::Line) ++lines;
        else if (!(verbs[i] == ShapeVerb::Close && last)) return std::nullopt;
    }
    const std::vector<ShapePoint>& p = shape.points;
    if (lines == 4) {
        if (std::abs(p[4].x - p[0].x) >= kStraight || std::abs(p[4].y - p[0].y) >= kStraight) return std::nullopt;
    } else if (lines != 3) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const ShapePoint& a = p[i];
        const ShapePoint& b = p[(i + 1) % 4];
        if (std::abs(a.x - b.x) >= kStraight && std::abs(a.y - b.y) >= kStraight) return std::nullopt;
    }
    return outlineBounds({p[0], p[1], p[2], p[3]});
}

// The rule a thin filled rectangle draws along its middle, if it is one.
std::optional<Rule> filledRule(const OutlineBox& box, const WriterShape& shape, std::size_t record) {
    const double width = static_cast<double>(box.right) - box.left;
    const double height = static_cast<double>(box.bottom) - box.top;
    const double thickness = std::min(width, height);
    if (!(thickness > 0) || thickness >= kThickestFilledRule || std::max(width, height) < kRuleLength * thickness) {
        return std::nullopt;
    }
    if (width >= height) {
        return axisRule(true, (static_cast<double>(box.top) + box.bottom) / 2, box.left, box.right,
                        static_cast<float>(thickness), shape.fillColour, record);
    }
    return axisRule(false, (static_cast<double>(box.left) + box.right) / 2, box.top, box.bottom,
                    static_cast<float>(thickness), shape.fillColour, record);
}

// The rules of a shape's stroke; false when the stroke also draws something no rule stands for.
bool addStrokeRules(const WriterShape& shape, std::size_t record, std::vector<Rule>& rules) {
    bool onlyRules = true;
    auto segment = [&](ShapePoint a, ShapePoint b) {
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        if (std::abs(dx) < kStraight && std::abs(dy) < kStraight) return;  // a dot: butt caps draw nothing
        if (std::abs(dy) < kStraight) {
            rules.push_back(axisRule(true, (static_cast<double>(a.y) + b.y) / 2, a.x, b.x, shape.lineWidth,
                                     shape.strokeColour, record));
        } else if (std::abs(dx) < kStraight) {
            rules.push_back(axisRule(false, (static_cast<double>(a.x) + b.x) / 2, a.y, b.y, shape.lineWidth,
                                     shape.strokeColour, record));
        } else {
            onlyRules = false;
        }
    };
    ShapePoint start, current;
    std::size_t at = 0;
    for (ShapeVerb verb : shape.verbs) {
        switch (verb) {
        case ShapeVerb::Move:
            start = current = shape.points[at++];
            break;
        case ShapeVerb::Line:
            segment(current, shape.points[at]);
            current = shape.points[at++];
            break;
        case ShapeVerb::Curve:
            onlyRules = false;
            current = shape.points[at + 2];
            at += 3;
            break;
        case ShapeVerb::Close:
            segment(current, start);
            current = start;
            break;
        }
    }
    return onlyRules;
}

void addShapeRules(const WriterShape& shape, std::size_t record, std::vector<Rule>& rules) {
    if (shape.points.empty() || shapePointsNeeded(shape.verbs) != static_cast<long long>(shape.points.size())) return;
    const bool filled = shape.flags & kShapeFilled, stroked = shape.flags & kShapeStroked;
    const std::size_t first = rules.size();
    bool onlyRules = true;
    if (filled) {
        const std::optional<OutlineBox> box = rectangleOf(shape);
        const std::optional<Rule> rule = box ? filledRule(*box, shape, record) : std::nullopt;
        if (rule) rules.push_back(*rule);
        else onlyRules = false;  // an area: cell shading, a bar, a picture frame's fill
        if (shape.fillOpacity < 1) onlyRules = false;
    }
    if (stroked) {
        double pattern = 0;
        for (float length : shape.dash) pattern += std::max(0.0f, length);
        if (pattern > 0) onlyRules = false;  // dashed: no rules, as a table's border would draw them solid
        else if (!addStrokeRules(shape, record, rules)) onlyRules = false;
        if (shape.strokeOpacity < 1) onlyRules = false;
    }
    for (std::size_t i = first; i < rules.size(); ++i) rules[i].recordDrawsOnlyRules = onlyRules;
}

// ---- Grid lines: rules gathered by position, joined along ----

// Rules closer than this across lie on one grid line, pieces of one line closer than this along
// join, and a rule this short of a line it runs into still meets it.
constexpr float kNear = 2.0f;
// A thick rule widens those tolerances by its width, up to this: a bar as thick as a row must not
// swallow the rules beside it.
constexpr float kWidestTolerance = 6.0f;
// Rules of one table are drawn with one pen; widths this close are the same.
constexpr float kSameWidth = 0.5f;
// The word processors' limit on a table's columns; more lines than these across make a pattern
// (graph paper, hatching), not a table.
constexpr std::size_t kMostColumns = 63;
constexpr std::size_t kMostRows = 1000;
// A line of a table meets at most two pieces of each crossing line; one that meets more than this
// belongs to a pattern, and its group is not searched further.
constexpr std::size_t kMostMeets = 4 * (kMostColumns + 1);

float halfWidth(float width) { return std::clamp(width, 0.0f, kWidestTolerance) / 2; }

// Collinear rules of one grid line that touch, joined.
struct LinePiece {
    std::size_t line = 0;                      // the grid line it lies on
    float from = 0, to = 0;
    std::size_t firstRule = 0, endRule = 0;    // its rules: a range of Axis::order
};

// The rules at one position across.
struct GridLine {
    float position = 0;                        // the mean of its rules' positions, by length
    float half = 0;                            // half its thickest rule, as far as tolerances go
    std::size_t firstPiece = 0, endPiece = 0;  // its pieces, by `from`: a range of Axis::pieces
    // How far short of this line a crossing rule may stop and still meet it.
    float reach() const { return kNear + half; }
};

// The horizontal or the vertical rules, as grid lines in order of position.
struct Axis {
    std::vector<GridLine> lines;
    std::vector<LinePiece> pieces;
    std::vector<std::size_t> order;  // indices of the rules, by line and then along it
};

Axis axisOf(const std::vector<Rule>& rules, bool horizontal) {
    Axis axis;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].horizontal == horizontal && rules[i].from < rules[i].to) axis.order.push_back(i);
    }
    std::sort(axis.order.begin(), axis.order.end(),
              [&](std::size_t a, std::size_t b) { return rules[a].position < rules[b].position; });
    std::size_t start = 0;
    while (start < axis.order.size()) {
        // Measured from the line's first rule, so a run of rules each close to the next cannot
        // drift into one line.
        const Rule& first = rules[axis.order[start]];
        std::size_t end = start + 1;
        float half = halfWidth(first.width);
        for (; end < axis.order.size(); ++end) {
            const Rule& rule = rules[axis.order[end]];
            const float tolerance = std::max(kNear, halfWidth(first.width) + halfWidth(rule.width));
            if (rule.position - first.position > tolerance) break;
            half = std::max(half, halfWidth(rule.width));
        }
        std::sort(axis.order.begin() + start, axis.order.begin() + end,
                  [&](std::size_t a, std::size_t b) { return rules[a].from < rules[b].from; });
        GridLine line;
        line.half = half;
        line.firstPiece = axis.pieces.size();
        double weighted = 0, length = 0;
        for (std::size_t k = start; k < end; ++k) {
            const Rule& rule = rules[axis.order[k]];
            const double along = static_cast<double>(rule.to) - rule.from;
            weighted += along * rule.position;
            length += along;
            if (axis.pieces.size() > line.firstPiece && rule.from <= axis.pieces.back().to + kNear) {
                axis.pieces.back().to = std::max(axis.pieces.back().to, rule.to);
                axis.pieces.back().endRule = k + 1;
            } else {
                axis.pieces.push_back({axis.lines.size(), rule.from, rule.to, k, k + 1});
            }
        }
        line.position = static_cast<float>(weighted / length);
        line.endPiece = axis.pieces.size();
        axis.lines.push_back(line);
        start = end;
    }
    return axis;
}

// The last piece of a line that starts at or before `x`, if any.
const LinePiece* pieceStartingBy(const Axis& axis, std::size_t line, float x) {
    const GridLine& grid = axis.lines[line];
    const auto first = axis.pieces.begin() + static_cast<std::ptrdiff_t>(grid.firstPiece);
    const auto end = axis.pieces.begin() + static_cast<std::ptrdiff_t>(grid.endPiece);
    const auto after =
        std::upper_bound(first, end, x, [](float at, const LinePiece& piece) { return at < piece.from; });
    return after == first ? nullptr : &*(after - 1);
}

// Whether a line is ruled between two crossing lines: one piece runs from within reach of the
// first to within reach of the second. Pieces of a line do not overlap, so the last one starting
// early enough is the one that reaches farthest.
bool ruledBetween(const Axis& axis, std::size_t line, const GridLine& first, const GridLine& second) {
    const LinePiece* piece = pieceStartingBy(axis, line, first.position + first.reach());
    return piece && piece->to >= second.position - second.reach();
}

// ---- Groups of crossing lines ----

class DisjointSets {
public:
    explicit DisjointSets(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::size_t find(std::size_t at) {
        while (parent_[at] != at) at = parent_[at] = parent_[parent_[at]];
        return at;
    }
    void unite(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> parent_;
};

// Pieces that meet, directly or through others.
struct PieceGroup {
    std::vector<std::size_t> across;  // horizontal pieces
    std::vector<std::size_t> down;    // vertical pieces
};

bool meet(const Axis& across, const LinePiece& h, const Axis& down, const LinePiece& v) {
    const GridLine& row = across.lines[h.line];
    const GridLine& column = down.lines[v.line];
    return column.position >= h.from - column.reach() && column.position <= h.to + column.reach() &&
           row.position >= v.from - row.reach() && row.position <= v.to + row.reach();
}

// Sweeps down the page: a vertical piece is open while the sweep is within its extent (and reach),
// and each horizontal piece meets the open pieces within its extent, looked up by position. The
// work so grows with the meetings, not with the product of the two counts.
std::vector<PieceGroup> groupsOfPieces(const Axis& across, const Axis& down) {
    const std::size_t acrossCount = across.pieces.size();
    DisjointSets sets(acrossCount + down.pieces.size());
    std::vector<char> pattern(acrossCount + down.pieces.size(), 0);
    float acrossReach = kNear, downReach = kNear;
    for (const GridLine& line : across.lines) acrossReach = std::max(acrossReach, line.reach());
    for (const GridLine& line : down.lines) downReach = std::max(downReach, line.reach());

    enum : int { kOpen = 0, kCross = 1, kClose = 2 };
    struct Event {
        float at;
        int kind;
        std::size_t piece;
    };
    std::vector<Event> events;
    events.reserve(acrossCount + 2 * down.pieces.size());
    for (std::size_t i = 0; i < down.pieces.size(); ++i) {
        events.push_back({down.pieces[i].from - acrossReach, kOpen, i});
        events.push_back({down.pieces[i].to + acrossReach, kClose, i});
    }
    for (std::size_t i = 0; i < acrossCount; ++i) {
        events.push_back({across.lines[across.pieces[i].line].position, kCross, i});
    }
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : a.kind < b.kind; });

    std::set<std::pair<float, std::size_t>> open;  // (x, vertical piece)
    for (const Event& event : events) {
        if (event.kind != kCross) {
            const std::pair<float, std::size_t> key{down.lines[down.pieces[event.piece].line].position, event.piece};
            if (event.kind == kOpen) open.insert(key);
            else open.erase(key);
            continue;
        }
        const LinePiece& h = across.pieces[event.piece];
        std::size_t meetings = 0;
        for (auto it = open.lower_bound({h.from - downReach, 0}); it != open.end() && it->first <= h.to + downReach;
             ++it) {
            if (!meet(across, h, down, down.pieces[it->second])) continue;
            sets.unite(event.piece, acrossCount + it->second);
            if (++meetings > kMostMeets) {
                pattern[event.piece] = 1;
                break;
            }
        }
    }

    std::vector<std::size_t> groupOfRoot(pattern.size(), SIZE_MAX);
    std::vector<PieceGroup> groups;
    std::vector<char> groupIsPattern;
    for (std::size_t node = 0; node < pattern.size(); ++node) {
        const std::size_t root = sets.find(node);
        if (groupOfRoot[root] == SIZE_MAX) {
            groupOfRoot[root] = groups.size();
            groups.emplace_back();
            groupIsPattern.push_back(0);
        }
        PieceGroup& group = groups[groupOfRoot[root]];
        if (node < acrossCount) group.across.push_back(node);
        else group.down.push_back(node - acrossCount);
        if (pattern[node]) groupIsPattern[groupOfRoot[root]] = 1;
    }
    std::vector<PieceGroup> kept;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!groupIsPattern[i] && groups[i].across.size() >= 2 && groups[i].down.size() >= 2) {
            kept.push_back(std::move(groups[i]));
        }
    }
    return kept;
}

// ---- The lattice of a group: which stretch of each line is ruled ----

// The lines of a group and, for each line, which of its stretches between two neighbouring
// crossing lines a rule draws. Counted as runs, so whether a line is ruled from one crossing to
// any later one is a subtraction.
struct Lattice {
    std::vector<std::size_t> rows;           // horizontal grid lines, top to bottom
    std::vector<std::size_t> columns;        // vertical grid lines, left to right
    std::vector<std::uint32_t> rowRuns;      // per row, for each column: ruled stretches left of it
    std::vector<std::uint32_t> columnRuns;   // per column, for each row: ruled stretches above it

    std::size_t rowGaps(std::size_t row, std::size_t fromColumn, std::size_t toColumn) const {
        const std::uint32_t* runs = &rowRuns[row * columns.size()];
        return (toColumn - fromColumn) - (runs[toColumn] - runs[fromColumn]);
    }
    std::size_t columnGaps(std::size_t column, std::size_t fromRow, std::size_t toRow) const {
        const std::uint32_t* runs = &columnRuns[column * rows.size()];
        return (toRow - fromRow) - (runs[toRow] - runs[fromRow]);
    }
    bool rowRuled(std::size_t row, std::size_t fromColumn, std::size_t toColumn) const {
        return rowGaps(row, fromColumn, toColumn) == 0;
    }
    bool columnRuled(std::size_t column, std::size_t fromRow, std::size_t toRow) const {
        return columnGaps(column, fromRow, toRow) == 0;
    }
};

std::vector<std::size_t> linesOf(const Axis& axis, const std::vector<std::size_t>& pieces) {
    std::vector<std::size_t> lines;
    for (std::size_t piece : pieces) lines.push_back(axis.pieces[piece].line);
    std::sort(lines.begin(), lines.end());  // lines are numbered in order of position
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// The runs of one axis's lines over the stretches between the other axis's lines.
std::vector<std::uint32_t> runsOf(const Axis& axis, const std::vector<std::size_t>& lines, const Axis& other,
                                  const std::vector<std::size_t>& crossings) {
    std::vector<std::uint32_t> runs(lines.size() * crossings.size(), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::uint32_t* out = &runs[i * crossings.size()];
        for (std::size_t j = 0; j + 1 < crossings.size(); ++j) {
            const GridLine& a = other.lines[crossings[j]];
            const GridLine& b = other.lines[crossings[j + 1]];
            out[j + 1] = out[j] + (ruledBetween(axis, lines[i], a, b) ? 1 : 0);
        }
    }
    return runs;
}

// ---- The table of a group ----

// The lines of a lattice that make a table, by index into Lattice::rows and Lattice::columns.
struct TableLines {
    std::vector<std::size_t> rows;
    std::vector<std::size_t> columns;
};

// The frame: the outer lines of the lattice, less those that are not part of a frame ruled all
// round (a rule above the table that some columns run up to, a line hanging off one side). Each
// step takes off the side whose removal clears most gaps: its own, and those where the sides
// beside it fail to reach it.
bool trimToFrame(const Lattice& lattice, std::size_t& top, std::size_t& bottom, std::size_t& left, std::size_t& right) {
    while (bottom - top >= 2 && right - left >= 2) {
        const std::size_t topGaps = lattice.rowGaps(top, left, right);
        const std::size_t bottomGaps = lattice.rowGaps(bottom, left, right);
        const std::size_t leftGaps = lattice.columnGaps(left, top, bottom);
        const std::size_t rightGaps = lattice.columnGaps(right, top, bottom);
        if (topGaps + bottomGaps + leftGaps + rightGaps == 0) return true;
        const std::size_t gains[4] = {
            topGaps + lattice.columnGaps(left, top, top + 1) + lattice.columnGaps(right, top, top + 1),
            bottomGaps + lattice.columnGaps(left, bottom - 1, bottom) + lattice.columnGaps(right, bottom - 1, bottom),
            leftGaps + lattice.rowGaps(top, left, left + 1) + lattice.rowGaps(bottom, left, left + 1),
            rightGaps + lattice.rowGaps(top, right - 1, right) + lattice.rowGaps(bottom, right - 1, right),
        };
        switch (std::max_element(std::begin(gains), std::end(gains)) - std::begin(gains)) {
        case 0: ++top; break;
        case 1: --bottom; break;
        case 2: ++left; break;
        default: --right; break;
        }
    }
    return false;
}

// Drops the inner lines ruled nowhere between two lines that cross the table (a tick, a stub, a
// word's underline that touches a column rule): they separate no cells. Dropping a line joins
// stretches of the lines across it, which may leave another line ruled nowhere, so this runs
// until nothing changes.
void dropUnruledLines(const Lattice& lattice, TableLines& lines) {
    auto drop = [](std::vector<std::size_t>& inner, const std::vector<std::size_t>& crossing, auto ruled) {
        std::vector<std::size_t> kept{inner.front()};
        for (std::size_t k = 1; k + 1 < inner.size(); ++k) {
            bool any = false;
            for (std::size_t m = 0; m + 1 < crossing.size() && !any; ++m) {
                any = ruled(inner[k], crossing[m], crossing[m + 1]);
            }
            if (any) kept.push_back(inner[k]);
        }
        kept.push_back(inner.back());
        const bool changed = kept.size() != inner.size();
        inner = std::move(kept);
        return changed;
    };
    auto rowRuled = [&](std::size_t r, std::size_t a, std::size_t b) { return lattice.rowRuled(r, a, b); };
    auto columnRuled = [&](std::size_t c, std::size_t a, std::size_t b) { return lattice.columnRuled(c, a, b); };
    bool changed = true;
    while (changed) {
        changed = drop(lines.rows, lines.columns, rowRuled);
        changed = drop(lines.columns, lines.rows, columnRuled) || changed;
    }
}

std::optional<TableLines> tableLinesOf(const Lattice& lattice) {
    std::size_t top = 0, bottom = lattice.rows.size() - 1, left = 0, right = lattice.columns.size() - 1;
    if (!trimToFrame(lattice, top, bottom, left, right)) return std::nullopt;
    TableLines lines;
    for (std::size_t r = top; r <= bottom; ++r) lines.rows.push_back(r);
    for (std::size_t c = left; c <= right; ++c) lines.columns.push_back(c);
    dropUnruledLines(lattice, lines);
    if (lines.rows.size() < 3 || lines.columns.size() < 3) return std::nullopt;
    return lines;
}

// The lines of one direction of a table.
struct TableAxis {
    const Axis& axis;
    std::vector<std::size_t> lines;    // axis lines, in order
    std::vector<std::size_t> lattice;  // the same lines, as indices into the lattice's rows or columns
    std::vector<float> positions;      // theirs, in order

    const GridLine& line(std::size_t k) const { return axis.lines[lines[k]]; }
    const GridLine& front() const { return line(0); }
    const GridLine& back() const { return line(lines.size() - 1); }
};

TableAxis tableAxisOf(const Axis& axis, const std::vector<std::size_t>& latticeLines,
                      const std::vector<std::size_t>& tableLines) {
    TableAxis out{axis, {}, tableLines, {}};
    for (std::size_t k : tableLines) {
        out.lines.push_back(latticeLines[k]);
        out.positions.push_back(axis.lines[latticeLines[k]].position);
    }
    return out;
}

// Whether a side of the frame runs on past a corner by more than a rule may overshoot: then it is
// part of longer rules, as in a table open at its sides whose rows run out to the margins, and the
// grid found is only the table's middle.
bool sideRunsOn(const Axis& axis, std::size_t line, const TableAxis& crossing) {
    const GridLine& own = axis.lines[line];
    const GridLine& first = crossing.front();
    const GridLine& last = crossing.back();
    const LinePiece* start = pieceStartingBy(axis, line, first.position + first.reach());
    if (start && start->from < first.position - first.reach() - own.half) return true;
    const LinePiece* end = pieceStartingBy(axis, line, last.position + last.reach());
    return end && end->to > last.position + last.reach() + own.half;
}

// The stretches of the table a rule on one of its lines covers (by more than it may overshoot a
// crossing), as a range of crossing lines; nothing when the rule reaches out of the table.
std::optional<std::pair<std::size_t, std::size_t>> stretchesOf(const Rule& rule, const TableAxis& crossing) {
    const std::size_t last = crossing.lines.size() - 1;
    if (rule.from < crossing.front().position - crossing.front().reach() - halfWidth(rule.width) ||
        rule.to > crossing.back().position + crossing.back().reach() + halfWidth(rule.width)) {
        return std::nullopt;
    }
    const std::vector<float>& at = crossing.positions;
    // The last crossing it starts after and the first it ends before, a stretch apart at least.
    const auto index = [&](auto it) { return static_cast<std::size_t>(it - at.begin()); };
    const std::size_t startsAfter = index(std::upper_bound(at.begin(), at.end(), rule.from + kNear));
    const std::size_t first = std::min(startsAfter == 0 ? 0 : startsAfter - 1, last - 1);
    const std::size_t endsBefore = index(std::lower_bound(at.begin(), at.end(), rule.to - kNear));
    const std::size_t end = std::clamp(endsBefore, first + 1, last);
    return std::pair{first, end};
}

// A rule of the table: one on a table line that lies within the table.
struct TableRule {
    std::size_t rule = 0;
    bool bordered = false;  // the table's borders draw all of it
};

// The rules of a group's pieces that lie on the table's lines of one direction.
template <typename Ruled>
void addTableRules(const std::vector<Rule>& rules, const std::vector<std::size_t>& pieces, const TableAxis& own,
                   const TableAxis& crossing, Ruled ruled, std::vector<TableRule>& out) {
    for (std::size_t p : pieces) {
        const LinePiece& piece = own.axis.pieces[p];
        const auto at = std::lower_bound(own.lines.begin(), own.lines.end(), piece.line);
        if (at == own.lines.end() || *at != piece.line) continue;
        const std::size_t line = own.lattice[static_cast<std::size_t>(at - own.lines.begin())];
        for (std::size_t k = piece.firstRule; k < piece.endRule; ++k) {
            const std::size_t i = own.axis.order[k];
            const auto stretches = stretchesOf(rules[i], crossing);
            if (stretches) {
                const auto [first, end] = *stretches;
                out.push_back({i, ruled(line, crossing.lattice[first], crossing.lattice[end])});
            }
        }
    }
}

// The width and the colour most of the table's rules have, by length.
template <typename Key>
auto mostCommon(const std::vector<Rule>& rules, const std::vector<TableRule>& members, Key key) {
    using Value = decltype(key(rules.front()));
    std::vector<std::pair<Value, double>> lengths;
    for (const TableRule& member : members) {
        const Rule& rule = rules[member.rule];
        lengths.push_back({key(rule), static_cast<double>(rule.to) - rule.from});
    }
    std::sort(lengths.begin(), lengths.end());
    std::pair<Value, double> best{lengths.front().first, -1};
    for (std::size_t i = 0; i < lengths.size();) {
        std::pair<Value, double> total{lengths[i].first, 0};
        for (; i < lengths.size() && lengths[i].first == total.first; ++i) total.second += lengths[i].second;
        if (total.second > best.second) best = total;
    }
    return best.first;
}

// The records whose rules the table's borders draw, all of them, and which paint nothing else.
std::vector<std::size_t> recordsDrawnBy(const RuledTable& table, const std::vector<Rule>& rules,
                                        const std::vector<TableRule>& members,
                                        const std::vector<std::pair<std::size_t, std::size_t>>& rulesByRecord) {
    std::vector<std::size_t> drawn;
    for (const TableRule& member : members) {
        const Rule& rule = rules[member.rule];
        const bool samePen = rule.colour == table.ruleColour && std::abs(rule.width - table.ruleWidth) <= kSameWidth;
        if (member.bordered && samePen) {
            drawn.push_back(member.rule);
        }
    }
    std::sort(drawn.begin(), drawn.end());
    std::vector<std::size_t> records;
    for (std::size_t i : drawn) records.push_back(rules[i].record);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    std::erase_if(records, [&](std::size_t record) {
        const std::pair<std::size_t, std::size_t> firstOfRecord{record, 0};
        for (auto at = std::lower_bound(rulesByRecord.begin(), rulesByRecord.end(), firstOfRecord);
             at != rulesByRecord.end() && at->first == record; ++at) {
            const std::size_t rule = at->second;
            if (!rules[rule].recordDrawsOnlyRules || !std::binary_search(drawn.begin(), drawn.end(), rule)) return true;
        }
        return false;
    });
    return records;
}

std::optional<RuledTable> tableOfGroup(const std::vector<Rule>& rules, const Axis& across, const Axis& down,
                                       const PieceGroup& group,
                                       const std::vector<std::pair<std::size_t, std::size_t>>& rulesByRecord) {
    Lattice lattice;
    lattice.rows = linesOf(across, group.across);
    lattice.columns = linesOf(down, group.down);
    if (lattice.rows.size() < 3 || lattice.columns.size() < 3) return std::nullopt;
    if (lattice.rows.size() > kMostRows + 1 || lattice.columns.size() > kMostColumns + 1) return std::nullopt;
    lattice.rowRuns = runsOf(across, lattice.rows, down, lattice.columns);
    lattice.columnRuns = runsOf(down, lattice.columns, across, lattice.rows);
    const std::optional<TableLines> lines = tableLinesOf(lattice);
    if (!lines) return std::nullopt;

    const TableAxis rows = tableAxisOf(across, lattice.rows, lines->rows);
    const TableAxis columns = tableAxisOf(down, lattice.columns, lines->columns);
    if (sideRunsOn(across, rows.lines.front(), columns) || sideRunsOn(across, rows.lines.back(), columns) ||
        sideRunsOn(down, columns.lines.front(), rows) || sideRunsOn(down, columns.lines.back(), rows)) {
        return std::nullopt;
    }

    RuledTable table;
    for (std::size_t k = 0; k < columns.lines.size(); ++k) table.columnEdges.push_back(columns.line(k).position);
    for (std::size_t k = 0; k < rows.lines.size(); ++k) table.rowEdges.push_back(rows.line(k).position);
    const std::vector<std::size_t>& r = rows.lattice;
    const std::vector<std::size_t>& c = columns.lattice;
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        for (std::size_t j = 0; j + 1 < c.size(); ++j) {
            TableCellBorders cell;
            cell.top = lattice.rowRuled(r[i], c[j], c[j + 1]);
            cell.left = lattice.columnRuled(c[j], r[i], r[i + 1]);
            cell.bottom = lattice.rowRuled(r[i + 1], c[j], c[j + 1]);
            cell.right = lattice.columnRuled(c[j + 1], r[i], r[i + 1]);
            table.borders.push_back(cell);
        }
    }

    std::vector<TableRule> members;
    addTableRules(rules, group.across, rows, columns,
                  [&](std::size_t row, std::size_t a, std::size_t b) { return lattice.rowRuled(row, a, b); }, members);
    addTableRules(rules, group.down, columns, rows,
                  [&](std::size_t column, std::size_t a, std::size_t b) { return lattice.columnRuled(column, a, b); },
                  members);
    table.ruleWidth = mostCommon(rules, members, [](const Rule& rule) { return rule.width; });
    table.ruleColour = mostCommon(rules, members, [](const Rule& rule) { return rule.colour; });
    table.records = recordsDrawnBy(table, rules, members, rulesByRecord);
    return table;
}
}  // namespace

std::vector<Rule> rulesOfPage(const WriterPage& page) {
    std::vector<Rule> rules;
    for (std::size_t i = 0; i < page.records.size(); ++i) {
        const WriterRecord& record = page.records[i];
        if (record.kind == kWriterLine && record.line()) addLineRules(*record.line(), i, rules);
        else if (record.kind == kWriterShape && record.shape()) addShapeRules(*record.shape(), i, rules);
    }
    return rules;
}

std::vector<RuledTable> findRuledTables(const std::vector<Rule>& rules) {
    const Axis across = axisOf(rules, true);
    const Axis down = axisOf(rules, false);
    std::vector<std::pair<std::size_t, std::size_t>> rulesByRecord;
    rulesByRecord.reserve(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) rulesByRecord.push_back({rules[i].record, i});
    std::sort(rulesByRecord.begin(), rulesByRecord.end());

    std::vector<RuledTable> tables;
    for (const PieceGroup& group : groupsOfPieces(across, down)) {
        if (std::optional<RuledTable> table = tableOfGroup(rules, across, down, group, rulesByRecord)) {
            tables.push_back(std::move(*table));
        }
    }
    std::sort(tables.begin(), tables.end(), [](const RuledTable& a, const RuledTable& b) {
        if (a.rowEdges.front() != b.rowEdges.front()) return a.rowEdges.front() < b.rowEdges.front();
        return a.columnEdges.front() < b.columnEdges.front();
    });
    return tables;
}

std::vector<CellMerge> mergedCells(const RuledTable& table) {
    const std::size_t rows = table.rows(), columns = table.columns();
    std::vector<CellMerge> merges(rows * columns);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns;) {
            const std::size_t first = c;
            while (c + 1 < columns && !table.cell(r, c).right) ++c;
            merges[r * columns + first].span = c - first + 1;
            for (std::size_t k = first + 1; k <= c; ++k) merges[r * columns + k].span = 0;
            ++c;
        }
    }
    for (std::size_t r = 1; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            CellMerge& below = merges[r * columns + c];
            CellMerge& above = merges[(r - 1) * columns + c];
            if (below.span == 0 || above.span != below.span) continue;
            bool open = true;
            for (std::size_t k = c; k < c + below.span; ++k) open = open && !table.cell(r - 1, k).bottom;
            if (!open) continue;
            below.vertical = VerticalMerge::Continues;
            if (above.vertical == VerticalMerge::None) above.vertical = VerticalMerge::Starts;
        }
    }
    return merges;
}

std::size_t mergeOrigin(const RuledTable& table, const std::vector<CellMerge>& merges, std::size_t row,
                        std::size_t column) {
    const std::size_t columns = table.columns();
    while (column > 0 && merges[row * columns + column].span == 0) --column;
    while (row > 0 && merges[row * columns + column].vertical == VerticalMerge::Continues) --row;
    return row * columns + column;
}

}  // namespace quillmark::flow

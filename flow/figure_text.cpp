// Text that labels a figure: the words of a chart or a diagram, over a picture or among many
// shapes. As flowing paragraphs they would leave their figure and push the text below it down the
// page; they keep their place in text boxes instead.

#include <algorithm>
#include <numeric>

#include "flow/page_structure.h"
#include "records/shape_geometry.h"

namespace quillmark::flow {
namespace {

using Box = OutlineBox;

// The shapes of a drawing lie close together: within this many units.
constexpr float kNear = 6;
// A drawing has at least this many shapes; fewer are a frame, a band, a rule or two.
constexpr std::size_t kFewestShapes = 8;
// A figure covers less than this share of the page: more is the page's background.
constexpr double kLargestShare = 0.6;
// A label's size is less than this share of the page's running text.
constexpr float kLabelShare = 0.85f;

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

std::vector<std::size_t> figureLabelBlocks(const WriterPage& page, const std::vector<std::size_t>& leftOut,
                                           const std::vector<FlowTable>& tables) {
    std::vector<Box> tableBoxes;
    for (const FlowTable& table : tables) {
        tableBoxes.push_back({table.grid.columnEdges.front() - kNear, table.grid.rowEdges.front() - kNear,
                              table.grid.columnEdges.back() + kNear, table.grid.rowEdges.back() + kNear});
    }
    auto inTable = [&tableBoxes](const Box& box) {
        return std::any_of(tableBoxes.begin(), tableBoxes.end(), [&box](const Box& t) {
            return box.left >= t.left && box.right <= t.right && box.top >= t.top && box.bottom <= t.bottom;
        });
    };
    const double pageArea = std::max(1.0, static_cast<double>(page.width) * page.height);
    std::vector<Box> figures;
    std::vector<Box> shapes;
    for (std::size_t i = 0; i < page.records.size(); ++i) {
        const WriterRecord& record = page.records[i];
        if (std::binary_search(leftOut.begin(), leftOut.end(), i)) continue;
        if (record.kind == kWriterEncodedPicture && record.encodedPicture()) {
            const WriterEncodedPicture& p = *record.encodedPicture();
            figures.push_back({p.visibleLeft, p.visibleTop, p.visibleRight, p.visibleBottom});
        } else if (record.kind == kWriterPicture && record.picture()) {
            const WriterPicture& p = *record.picture();
            figures.push_back({float(p.x), float(p.y), float(p.x) + p.width, float(p.y) + p.height});
        } else if (record.kind == kWriterShape && record.shape() && !record.shape()->points.empty()) {
            const Box box = outlineBounds(record.shape()->points);
            if (!inTable(box)) shapes.push_back(box);
        }
    }
    // Shapes that touch or nearly touch form drawings; a drawing of many shapes is a figure.
    if (shapes.size() >= kFewestShapes && shapes.size() <= 20000) {
        std::vector<std::size_t> order(shapes.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return shapes[a].left < shapes[b].left; });
        std::vector<std::size_t> parent(shapes.size());
        std::iota(parent.begin(), parent.end(), 0);
        for (std::size_t a = 0; a < order.size(); ++a) {
            const Box& first = shapes[order[a]];
            for (std::size_t b = a + 1; b < order.size() && shapes[order[b]].left <= first.right + kNear; ++b) {
                const Box& second = shapes[order[b]];
                if (second.top <= first.bottom + kNear && first.top <= second.bottom + kNear) {
                    parent[findRoot(parent, order[a])] = findRoot(parent, order[b]);
                }
            }
        }
        std::vector<Box> united(shapes.size());
        std::vector<std::size_t> members(shapes.size(), 0);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const std::size_t root = findRoot(parent, i);
            Box& box = united[root];
            box = members[root] == 0 ? shapes[i]
                                     : Box{std::min(box.left, shapes[i].left), std::min(box.top, shapes[i].top),
                                           std::max(box.right, shapes[i].right), std::max(box.bottom, shapes[i].bottom)};
            ++members[root];
        }
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (members[i] >= kFewestShapes) figures.push_back(united[i]);
        }
    }
    figures.erase(std::remove_if(figures.begin(), figures.end(),
                                 [pageArea](const Box& box) {
                                     const double area = double(box.right - box.left) * double(box.bottom - box.top);
                                     return box.empty() || area > kLargestShare * pageArea;
                                 }),
                  figures.end());
    std::vector<std::size_t> labels;
    if (figures.empty()) return labels;
    // A label is smaller than the page's running text: text of that size on a panel or in the
    // cells of a grid is running text and flows.
    struct Candidate {
        std::size_t record;
        float x, y, size;
    };
    std::vector<Candidate> candidates;
    std::vector<float> sizes;
    for (std::size_t i = 0; i + 1 < page.records.size(); ++i) {
        const WriterTextBlock* block = page.records[i].kind == kWriterTextBlock ? page.records[i].textBlock() : nullptr;
        const WriterTextDetail* detail =
            page.records[i + 1].kind == kWriterTextDetail ? page.records[i + 1].textDetail() : nullptr;
        if (!block || !detail || (block->flags & kTextInTextBox) || block->text.empty() || detail->lines.empty()) continue;
        const WriterTextLine& line = detail->lines.front();
        float size = 0;
        for (const WriterTextSpan& span : line.spans) size = std::max(size, span.size);
        candidates.push_back({i, line.x + line.width / 2, line.baseline - 0.3f * size, size});
        sizes.push_back(size);
    }
    if (sizes.empty()) return labels;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    const float running = sizes[sizes.size() / 2];
    for (const Candidate& c : candidates) {
        if (c.size >= kLabelShare * running) continue;
        const bool onFigure = std::any_of(figures.begin(), figures.end(), [&c](const Box& box) {
            return c.x > box.left && c.x < box.right && c.y > box.top && c.y < box.bottom;
        });
        if (onFigure) labels.push_back(c.record);
    }
    return labels;
}

}  // namespace quillmark::flow

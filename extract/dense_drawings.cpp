/*
 * Finds groups of touching small fills and swaps the dense ones for one picture area each. A first
 * pass collects the small fills with the clip in force, a sweep joins those that touch under the
 * same clip, and each group is then measured against the limits and cut to clip and page. Pieces,
 * clips and areas refer to items by index, so the item list stays untouched until the end, when it
 * is rebuilt in one pass.
 */
#include "extract/dense_drawings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

#include "extract/region_data.h"

namespace quillmark {
namespace {

// A small filled path and where it stands among the page's items.
struct Piece {
    std::size_t item = 0;
    std::size_t clipItem = 0;  // the clip item in force (items.size() before any)
    PathBounds bounds;
    std::uint32_t colour = 0;
};

// Disjoint groups of piece indexes: each piece starts as its own root, and two belong together
// when find gives the same root. The walk in find also shortens the chains it follows.
struct UnionFind {
    std::vector<std::size_t> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), std::size_t{0}); }
    std::size_t find(std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

// Pieces touch when their bounds meet within a device unit.
bool touch(const PathBounds& a, const PathBounds& b) {
    return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

}  // namespace

bool renderDenseDrawings(PageContent& content) {
    const double pageArea = static_cast<double>(content.pageWidth) * content.pageHeight;
    if (!(pageArea > 0)) return false;

    // The small fills, each with the clip item in force; a clip that is not one rectangle keeps
    // its fills out (the rendering would not follow it).
    std::vector<Piece> pieces;
    std::size_t clipItem = content.items.size();
    bool rectangularClip = true;
    for (std::size_t i = 0; i < content.items.size(); ++i) {
        const PageItem& item = content.items[i];
        if (item.kind == kPageItemClip) {
            clipItem = i;
            std::optional<DecodedRegion> region = item.clip() ? decodeRegionData(item.clip()->regionData) : std::nullopt;
            // A missing or undecodable region counts as not rectangular, so the fills after it
            // stay paths until the next clip.
            rectangularClip = region && region->rects.size() == 1;
            continue;
        }
        const VectorPath* path = item.kind == kPageItemPath ? item.path() : nullptr;
        if (!path || !path->filled || path->points.empty() || !rectangularClip) continue;
        const PathBounds b = boundsOf(*path);
        // On a page of 600 by 800 the limit is 9600 square units, so a fill of 100 by 90 counts
        // and one of 120 by 90 does not.
        if ((b.right - b.left) * (b.bottom - b.top) > kDenseDrawingPieceShare * pageArea) continue;
        pieces.push_back({i, clipItem, b, path->fillColour});
    }
    if (pieces.size() < kDenseDrawingFills) return false;

    // Touching pieces under the same clip form one drawing (a sweep over their left edges).
    std::vector<std::size_t> byLeft(pieces.size());
    std::iota(byLeft.begin(), byLeft.end(), std::size_t{0});
    std::sort(byLeft.begin(), byLeft.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].bounds.left < pieces[b].bounds.left; });
    UnionFind drawings(pieces.size());
    std::vector<std::size_t> open;
    for (std::size_t index : byLeft) {
        const Piece& piece = pieces[index];
        // Later pieces start no further left, so one that ends more than a unit before this one
        // cannot touch them either and is dropped. A right edge of 10 stays open for a left edge
        // of 11 but not for 12.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](std::size_t o) { return pieces[o].bounds.right + 1 < piece.bounds.left; }),
                   open.end());
        for (std::size_t other : open) {
            if (pieces[other].clipItem == piece.clipItem && touch(pieces[other].bounds, piece.bounds)) {
                drawings.join(other, index);
            }
        }
        open.push_back(index);
    }

    std::vector<std::vector<std::size_t>> members(pieces.size());
    // Indexed by root, so the lists of other pieces stay empty and fail the size test below.
    // Members of a list share one clip, as only such pieces were joined, and the front one can
    // speak for the rest.
    for (std::size_t i = 0; i < pieces.size(); ++i) members[drawings.find(i)].push_back(i);

    std::vector<bool> removed(content.items.size(), false);
    std::vector<std::pair<std::size_t, std::unique_ptr<Picture>>> areas;  // placed at an item
    for (const std::vector<std::size_t>& drawing : members) {
        if (drawing.size() < kDenseDrawingFills) continue;
        std::set<std::uint32_t> colours;
        PathBounds all = pieces[drawing.front()].bounds;
        std::size_t first = pieces[drawing.front()].item;
        for (std::size_t i : drawing) {
            colours.insert(pieces[i].colour);
            const PathBounds& b = pieces[i].bounds;
            all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                   std::max(all.bottom, b.bottom)};
            first = std::min(first, pieces[i].item);
        }
        if (colours.size() < kDenseDrawingColours) continue;
        // Within the drawing's clip and the page.
        const std::size_t clip = pieces[drawing.front()].clipItem;
        if (clip < content.items.size() && content.items[clip].clip()) {
            if (std::optional<DeviceRect> bound = regionDataBound(content.items[clip].clip()->regionData)) {
                all = {std::max<double>(all.left, bound->left), std::max<double>(all.top, bound->top),
                       std::min<double>(all.right, bound->right), std::min<double>(all.bottom, bound->bottom)};
            }
        }
        all = {std::max(all.left, 0.0), std::max(all.top, 0.0), std::min<double>(all.right, content.pageWidth),
               std::min<double>(all.bottom, content.pageHeight)};
        // A drawing wholly outside its clip or the page gets no area, and its paths stay.
        if (!(all.right > all.left && all.bottom > all.top)) continue;
        auto picture = std::make_unique<Picture>();
        picture->x = static_cast<std::int32_t>(std::floor(all.left));
        picture->y = static_cast<std::int32_t>(std::floor(all.top));
        // Rounds outward so that partly covered units are included: 10.4 to 20.2 gives x 10 and
        // width 21 - 10 = 11.
        picture->width = std::max(1, static_cast<std::int32_t>(std::ceil(all.right)) - picture->x);
        picture->height = std::max(1, static_cast<std::int32_t>(std::ceil(all.bottom)) - picture->y);
        picture->rendered = true;
        picture->standsForPaths = true;
        // Paths are marked only now, once their picture is certain.
        for (std::size_t i : drawing) removed[pieces[i].item] = true;
        areas.emplace_back(first, std::move(picture));
    }
    if (areas.empty()) return false;

    // Groups come in root order, so the areas are sorted for the merge below; no item belongs to
    // two groups, so the positions differ.
    std::sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PageItem> kept;
    kept.reserve(content.items.size());
    std::size_t nextArea = 0;
    for (std::size_t i = 0; i < content.items.size(); ++i) {
        // The area takes the place of the drawing's first path, which is itself marked as removed.
        while (nextArea < areas.size() && areas[nextArea].first == i) {
            kept.push_back(makePictureItem(std::move(areas[nextArea].second)));
            ++nextArea;
        }
        if (!removed[i]) kept.push_back(std::move(content.items[i]));
    }
    content.items = std::move(kept);
    return true;
}

}  // namespace quillmark

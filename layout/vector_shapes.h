#pragma once
// The shape records of painted paths: the outline in writer units with its curves, fill and
// stroke, cut to the clip in force where the path reaches outside it.

#include <memory>
#include <optional>
#include <vector>

#include "extract/page_content.h"
#include "extract/region_data.h"
#include "records/writer_model.h"

namespace quillmark {

// The box the clip in force allows drawing in, device units (right and bottom exclusive).
using ClipBox = DeviceRect;

// The shapes that show what the path paints inside the clip box: none when nothing of it lies
// inside; one shape when it lies wholly inside, or when it is cut (a fill is cut as a polygon, a
// stroke as a polyline, curves flattened for the cut); two shapes, the fill and then the stroke,
// when a path that is filled and stroked is cut.
std::vector<std::unique_ptr<WriterShape>> shapesOfPath(const VectorPath& path, const std::optional<ClipBox>& clip,
                                                       float zoomScale);

}  // namespace quillmark

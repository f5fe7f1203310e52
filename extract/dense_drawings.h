#pragma once
// Drawings of very many small fills in many colours (a colour gradient painted as hundreds of thin
// bands, a logo of hundreds of pieces, a map) become a picture of the page's rendering. Each fill
// would be a drawing object of its own in the document, since no two paint alike, and the office
// suite takes tens of milliseconds over every one: a page of a few hundred of them takes seconds
// to open, a long document of them minutes. As a picture the drawing looks the same.

#include "extract/page_content.h"

namespace quillmark {

// What makes a drawing dense: at least this many small filled paths touching one another, in at
// least this many fill colours, under one rectangular clip.
constexpr std::size_t kDenseDrawingFills = 48;
constexpr std::size_t kDenseDrawingColours = 12;
// A fill is small when its bounds cover at most this share of the page.
constexpr double kDenseDrawingPieceShare = 0.02;

// Replaces each dense drawing's paths by one area to be rendered (a Picture with `rendered` and
// `standsForPaths` set, without pixels), placed where the drawing's first path was painted and as
// large as the drawing within its clip. Returns whether it added any; renderPendingAreas then
// fills their pixels.
bool renderDenseDrawings(PageContent& content);

}  // namespace quillmark

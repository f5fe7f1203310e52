#pragma once
// The text blocks of a page between two objects of other kinds, gathered into as few text boxes as
// the look allows. The layout often ends a block at every line (justified text, a line a little
// longer than the next), and the office suite's time to open a document grows fast with the number
// of boxes and frames: a book of 54 boxes a page takes minutes. Consecutive blocks that continue one
// another become one block of many lines, each line still at its own baseline and indent with its
// exact height (drawing/text_box.h), so the page looks as before.
//
// A block continues the run when both are upright and line by line (not run on as one paragraph)
// and its first line either lies on the last line's baseline beyond its end, in the same face and
// size (the next cell of a table row, the next field of a screen, which the layout ends at a wide
// gap: it becomes the next piece of that row, after a tab), or below it by a line's pitch or a
// paragraph's (between 0.9 and 3 of the larger of the two sizes), in any face and size (a heading
// and its text). Text set well apart and a column whose top lies above the run's last line each
// begin a run of their own; so does a block whose own lines do not go down the page one under the
// other (the labels of a chart's axis), and nothing joins such a block.

#include <cstddef>
#include <vector>

#include "records/writer_model.h"

namespace quillmark::drawing {

class TextBoxRun {
public:
    // Whether `detail` (which has lines) joins the run; an empty run takes any upright block.
    bool continues(const WriterTextDetail& detail) const;
    // Adds a block that continues the run (or starts it).
    void add(const WriterTextDetail& detail);
    bool empty() const { return joined_.lines.empty(); }
    std::size_t blocks() const { return blocks_; }
    // The run as one block: the faces of its blocks, once each, and all their lines.
    const WriterTextDetail& detail() const { return joined_; }
    void clear();

private:
    WriterTextDetail joined_;
    std::size_t blocks_ = 0;
    bool orderly_ = true;  // the run's lines go down the page: further blocks may join it
};

}  // namespace quillmark::drawing

#pragma once
// Status marks for a row of the control kit's grid: a disc in a colour of its own with a white
// sign, drawn here rather than taken from the style, so every mark is there on every platform and
// no two look alike even where the style's icons are missing or grey.

#include <QIcon>

namespace quillmark::ui {

enum class StatusMark {
    Done,     // green, a tick
    Passed,   // amber, a bar: left out for a reason
    Failed,   // red, a cross
    Halted,   // grey, a square: stopped before the end
};

// The mark at 16 and 32 pixels.
QIcon statusIcon(StatusMark mark);

}  // namespace quillmark::ui

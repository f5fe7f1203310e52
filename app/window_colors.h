#pragma once
// The light blue on which the main window, its file list form and the settings page's group rows
// are painted.

#include <QColor>

namespace quillmark {

inline const QColor kWindowBackground{207, 234, 254};

}  // namespace quillmark

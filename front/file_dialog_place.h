// Where the open-file dialog opens: centred across the window's screen,
// with one third of the free height above it.
#pragma once

#include "front/geometry.h"

namespace zelvo {

// `free` is the screen's area free of panels and task bars; `width` and
// `height` the dialog's outer size, frame included.
Point file_dialog_place(const Rect& free, int width, int height);

}  // namespace zelvo

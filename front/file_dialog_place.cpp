/*
 * Places a dialog within a free area.
 */
#include "front/file_dialog_place.h"

namespace zelvo {

Point file_dialog_place(const Rect& free, int width, int height) {
  // A height of 700 in 1000 free leaves 300, so y is 100 below free.y.
  return {free.x + (free.width - width) / 2, free.y + (free.height - height) / 3};
}

}  // namespace zelvo

#include "engine/system/names.h"

#include <climits>

namespace zelvo {

// Names are bytes here, and so is the limit.
bool name_fits(std::string_view name) {
  return name.size() <= NAME_MAX;
}

std::string name_as_opened(const std::string& path) {
  return path;
}

}  // namespace zelvo

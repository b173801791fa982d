#include "engine/system/absolute_path.h"

#include <filesystem>

namespace zelvo {

// Names are bytes here: the path's own go through unchanged.
std::string absolute_path(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.string();
}

}  // namespace zelvo

#include "engine/system/names.h"

#include "engine/system/windows/wide_names.h"

namespace zelvo {

// NTFS and FAT take 255 UTF-16 characters in a name, whatever its bytes.
bool name_fits(std::string_view name) {
  return wide(name).size() <= 255;
}

}  // namespace zelvo

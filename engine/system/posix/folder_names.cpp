/*
 * Lists a folder by walking its directory stream, which is closed on every way out.
 */
#include "engine/system/folder_names.h"

#include <dirent.h>

#include <memory>
#include <string_view>

namespace zelvo {

std::optional<std::vector<std::string>> folder_names(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
  if (!entries) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    // The next readdir may overwrite the entry, so the name is copied here.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace zelvo

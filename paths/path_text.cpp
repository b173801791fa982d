/*
 * Cuts path texts at separators found by searching from either end. Dosya_Adi and Klasor_Yolu
 * split at the same place, so folder plus name gives back the path.
 */
#include "paths/path_text.h"

#include <algorithm>

namespace zelvo {

std::string Dosya_Adi(std::string_view path, char separator) {
  const auto last = path.rfind(separator);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string Klasor_Yolu(std::string_view path, char separator) {
  const auto last = path.rfind(separator);
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : path.substr(0, last + 1));
}

int Karakter_Say(std::string_view text, char character) {
  return static_cast<int>(std::count(text.begin(), text.end(), character));
}

std::string Yol_Kisalt(std::string_view path, char separator) {
  // From five separators on, the two cuts below always exist and cannot meet; with four they would
  // be the same separator.
  if (Karakter_Say(path, separator) <= 4) return std::string(path);

  auto head_end = std::string_view::npos;  // the third separator from the start
  // npos + 1 wraps to 0, so the first search starts at the first byte.
  for (int i = 0; i < 3; ++i) head_end = path.find(separator, head_end + 1);
  auto tail_start = path.size();  // the second separator from the end
  for (int i = 0; i < 2; ++i) tail_start = path.rfind(separator, tail_start - 1);

  // "/a/b/c/d/e.txt" becomes "/a/b/...../d/e.txt".
  std::string shortened(path.substr(0, head_end + 1));
  shortened += ".....";
  shortened += path.substr(tail_start);
  return shortened;
}

}  // namespace zelvo

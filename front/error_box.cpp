#include "front/error_box.h"

#include "paths/path_text.h"

namespace zelvo {

std::string error_box_text(std::string_view message) {
  std::string text(message);
  // UTF-8: the last byte of a character beyond ASCII is above the full stop too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string application_title(std::string_view program_path) {
  std::string title = Dosya_Adi(program_path);
  title.resize(std::min(title.find('.'), title.size()));
  // The first character whole, however many bytes it takes.
  std::size_t first = title.empty() ? 0 : 1;
  while (first < title.size() && (static_cast<unsigned char>(title[first]) & 0xc0) == 0x80) ++first;
  for (std::size_t i = first; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace zelvo

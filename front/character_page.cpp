// The character page's boxes and counters, and the page captions.
#include <cmath>

#include "front/main_window.h"

namespace zelvo {
namespace {

// The length as the boxes count it: UTF-16 code units.
std::size_t utf16_length(const std::string& utf8) {
  std::size_t length = 0;
  for (const char byte : utf8) {
    const auto code = static_cast<unsigned char>(byte);
    if ((code & 0xc0) != 0x80) ++length;  // a character starts here
    if (code >= 0xf0) ++length;           // beyond the first plane: two units
  }
  return length;
}

}  // namespace

void MainWindow::page_chosen(int page) {
  handled([&] {
    if (page == 0) view_.action_caption = "Sifrele";
    if (page == 1) view_.action_caption = " Çevir ";
  });
}

void MainWindow::character_typed(Box box) {
  handled([&] {
    const bool old = box == Box::old_characters;
    std::string text = ' ' + front_.text(box);
    const double half = static_cast<double>(utf16_length(text) + 1) / 2.0;
    (old ? view_.old_count : view_.new_count) =
        std::to_string(static_cast<int>(std::nearbyint(half)));  // halves to even
    put(old ? view_.old_characters : view_.new_characters, std::move(text));
  });
}

}  // namespace zelvo

// The action button: check the password parts, build key and destination,
// run the pass, report success. The boxes are read afresh for each step,
// and every copy of what they hold is wiped once used.
#include <array>
#include <utility>

#include "engine/secrets.h"
#include "front/code_page_check.h"
#include "front/main_window.h"
#include "paths/path_text.h"

namespace zelvo {
namespace {

constexpr std::array<std::pair<Box, Box>, 3> kPairs{{{Box::password_1, Box::again_1},
                                                     {Box::password_2, Box::again_2},
                                                     {Box::password_3, Box::again_3}}};

// A box's text as it is now, wiped when it goes.
struct BoxText {
  BoxText(Front& front, Box box) : text(front.text(box)) {}
  BoxText(const BoxText&) = delete;
  BoxText& operator=(const BoxText&) = delete;
  ~BoxText() { wipe(text); }
  std::string text;
};

// The boxes take only code-page text, so the conversion cannot fail here.
std::string key_bytes(Front& front, Box box) {
  const BoxText typed(front, box);
  return password_bytes(typed.text).value();
}

}  // namespace

void MainWindow::encode_pressed() {
  handled([this] {
    bool any_complete = false;
    for (const auto& [upper, lower] : kPairs) {
      any_complete = any_complete ||
                     (!BoxText(front_, upper).text.empty() && !BoxText(front_, lower).text.empty());
    }
    if (view_.source.text.empty() || front_.text(Box::destination).empty() || !any_complete) {
      return;
    }

    for (const auto& [upper, lower] : kPairs) {
      std::string typed = key_bytes(front_, upper);
      std::string again = key_bytes(front_, lower);
      const bool same = typed == again;
      wipe(typed);
      wipe(again);
      if (!same) {
        front_.message(kTitle, kDiffer);
        return;
      }
    }

    std::array<std::string, 3> parts;
    std::size_t size = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      parts[i] = key_bytes(front_, kPairs[i].first);
      size += parts[i].size();
    }
    struct Key {
      std::string bytes;
      ~Key() { wipe(bytes); }
    } key;
    // Room for all at once, so that growing leaves no copy behind.
    key.bytes.reserve(size);
    for (std::string& part : parts) {
      key.bytes += part;
      wipe(part);
    }
    const std::string destination = Klasor_Yolu(source_) + destination_name();
    if (encode(source_, destination, key.bytes)) front_.message(kTitle, kSuccess);
  });
}

}  // namespace zelvo

// Plain text: no control bytes but line ends, tabs and form feeds (and
// escapes, for text coloured for a terminal); UTF-8 when its bytes above
// 0x7F form UTF-8 throughout.
#include "cli/password_check/checks.h"

namespace zelvo::password_check {

Finding check_text(const DecodedSample& sample) {
  const auto head = sample.head;
  if (head.empty()) return Finding::absent();
  bool ascii = true, utf8 = true;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const std::uint8_t c = byte_at(head, i);
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r' && c != '\f' && c != 0x1b && c != 8) {
      return Finding::absent();
    }
    if (c == 0x7f) return Finding::absent();
    if (c < 0x80) continue;
    ascii = false;
    if (!utf8) continue;
    const std::size_t more = c >= 0xf0 && c < 0xf5   ? 3
                             : c >= 0xe0 && c < 0xf0 ? 2
                             : c >= 0xc2 && c < 0xe0 ? 1
                                                     : 0;
    if (more == 0) {
      utf8 = false;
      continue;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      if (i + k >= head.size()) break;  // cut where the read ended
      if ((byte_at(head, i + k) & 0xc0) != 0x80) utf8 = false;
    }
    if (utf8) i += more;
  }
  return Finding::sound(ascii ? "ASCII text" : utf8 ? "Unicode text, UTF-8 text" : "ISO-8859 text");
}

}  // namespace zelvo::password_check

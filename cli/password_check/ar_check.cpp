// ar archives, Debian packages among them: a 60-byte header of text fields
// (name, decimal times and ids, octal mode, decimal size, "`\n") before
// each member; a package's first member is debian-binary, "2.0\n".
#include <string_view>

#include "cli/password_check/checks.h"

namespace zelvo::password_check {
namespace {

// A field of `digits` (decimal or octal), left-aligned, padded with
// spaces: the offset of a byte out of place, if one is.
std::optional<std::uint64_t> bad_number(std::span<const std::byte> b, std::uint64_t at,
                                        std::size_t width, char highest) {
  bool padding = false;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = static_cast<char>(byte_at(b, at + i));
    if (c == ' ' && i > 0) {
      padding = true;
    } else if (padding || c < '0' || c > highest) {
      return at + i;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> bad_name(std::span<const std::byte> b, std::uint64_t at) {
  bool padding = false;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint8_t c = byte_at(b, at + i);
    if (c == ' ' && i > 0) {
      padding = true;
    } else if (padding || c <= ' ' || c == 0x7f) {
      return at + i;
    }
  }
  return std::nullopt;
}

}  // namespace

Finding check_ar(const DecodedSample& sample) {
  const auto head = sample.head;
  if (head.size() < 8 || first_difference(head, 0, "!<arch>\n")) return Finding::absent();
  const bool package = !first_difference(head, 8, "debian-binary   ");
  std::uint64_t at = 8;
  while (at + 60 <= head.size()) {
    if (const auto wrong = bad_name(head, at)) return Finding::broken(*wrong);
    // mtime, uid, gid: decimal (BSD and GNU ar leave ids blank at times).
    for (const auto& [offset, width] : {std::pair{16, 12}, {28, 6}, {34, 6}}) {
      if (byte_at(head, at + offset) == ' ') continue;
      if (const auto wrong = bad_number(head, at + offset, width, '9')) {
        return Finding::broken(*wrong);
      }
    }
    if (const auto wrong = bad_number(head, at + 40, 8, '7')) return Finding::broken(*wrong);
    if (const auto wrong = bad_number(head, at + 48, 10, '9')) return Finding::broken(*wrong);
    if (const auto wrong = first_difference(head, at + 58, "`\n")) return Finding::broken(*wrong);
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < 10 && byte_at(head, at + 48 + i) != ' '; ++i) {
      size = size * 10 + (byte_at(head, at + 48 + i) - '0');
    }
    if (package && at == 8) {
      if (size != 4) return Finding::broken(at + 48);
      if (const auto wrong = first_difference(head, at + 60, "2.0\n")) {
        return Finding::broken(*wrong);
      }
    }
    at += 60 + size;
    if (size & 1) {
      if (at < head.size() && byte_at(head, at) != '\n') return Finding::broken(at);
      ++at;
    }
  }
  if (sample.whole() && at != head.size() && at < head.size()) return Finding::broken(at);
  return Finding::sound(package ? "Debian binary package" : "current ar archive");
}

}  // namespace zelvo::password_check

// tar: 512-byte headers of NUL-padded text and octal fields under a
// checksum, each followed by its member's data in whole blocks.
#include <string_view>

#include "cli/password_check/checks.h"

namespace zelvo::password_check {
namespace {

// Text up to a NUL, then NULs to the field's end.
std::optional<std::uint64_t> bad_text(std::span<const std::byte> b, std::uint64_t at,
                                      std::size_t width) {
  bool padding = false;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t c = byte_at(b, at + i);
    if (c == 0) {
      padding = true;
    } else if (padding || c < 0x20 || c == 0x7f) {
      return at + i;
    }
  }
  return std::nullopt;
}

// Octal digits, spaces before them, a NUL or space after; or base 256.
std::optional<std::uint64_t> bad_octal(std::span<const std::byte> b, std::uint64_t at,
                                       std::size_t width) {
  if (byte_at(b, at) & 0x80) return std::nullopt;
  std::size_t i = 0;
  while (i < width && byte_at(b, at + i) == ' ') ++i;
  while (i < width && byte_at(b, at + i) >= '0' && byte_at(b, at + i) <= '7') ++i;
  for (; i < width; ++i) {
    const std::uint8_t c = byte_at(b, at + i);
    if (c != 0 && c != ' ') return at + i;
  }
  return std::nullopt;
}

std::uint64_t octal(std::span<const std::byte> b, std::uint64_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t c = byte_at(b, at + i);
    if (c >= '0' && c <= '7') value = value * 8 + (c - '0');
  }
  return value;
}

bool sum_matches(std::span<const std::byte> b, std::uint64_t at) {
  std::uint64_t sum = 0;
  std::int64_t signed_sum = 0;
  for (std::size_t i = 0; i < 512; ++i) {
    const std::uint8_t c = (i >= 148 && i < 156) ? ' ' : byte_at(b, at + i);
    sum += c;
    signed_sum += static_cast<std::int8_t>(c);
  }
  const std::uint64_t stored = octal(b, at + 148, 8);
  return stored == sum || static_cast<std::int64_t>(stored) == signed_sum;
}

}  // namespace

Finding check_tar(const DecodedSample& sample) {
  const auto head = sample.head;
  if (head.size() < 512) return Finding::absent();
  const bool magic = !first_difference(head, 257, "ustar");
  if (!magic && !sum_matches(head, 0)) return Finding::absent();
  std::uint64_t at = 0;
  while (at + 512 <= head.size()) {
    bool zeros = true;
    for (std::size_t i = 0; i < 512 && zeros; ++i) zeros = byte_at(head, at + i) == 0;
    if (zeros) break;
    for (const auto& [offset, width] : {std::pair{0, 100}, {157, 100}, {265, 32}, {297, 32}}) {
      if (const auto wrong = bad_text(head, at + offset, width)) return Finding::broken(*wrong);
    }
    for (const auto& [offset, width] :
         {std::pair{100, 8}, {108, 8}, {116, 8}, {124, 12}, {136, 12}, {148, 8}}) {
      if (const auto wrong = bad_octal(head, at + offset, width)) return Finding::broken(*wrong);
    }
    const char type = static_cast<char>(byte_at(head, at + 156));
    if (type != 0 && std::string_view("01234567xgLKADMNSV").find(type) == std::string_view::npos) {
      return Finding::broken(at + 156);
    }
    if (magic) {
      if (const auto wrong = first_difference(head, at + 257, "ustar")) {
        return Finding::broken(*wrong);
      }
    }
    if (!sum_matches(head, at)) return Finding::broken(std::nullopt);
    const std::uint64_t size = (byte_at(head, at + 124) & 0x80) ? 0 : octal(head, at + 124, 12);
    at += 512 + (size + 511) / 512 * 512;
  }
  return Finding::sound(magic ? "POSIX tar archive" : "tar archive");
}

}  // namespace zelvo::password_check

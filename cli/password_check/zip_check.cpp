// Zip (and jar): local headers each followed by its entry's data, stored or
// deflated under a CRC-32, and a central directory at the end that names
// every entry again with its header's offset.
#include <string>

#include "cli/password_check/checks.h"
#include "cli/password_check/inflate.h"

namespace zelvo::password_check {
namespace {

constexpr std::string_view kLocal = "PK\x03\x04", kCentral = "PK\x01\x02", kEnd = "PK\x05\x06";
constexpr std::uint16_t kDescriptor = 8;

// An MS-DOS date and time as zip keeps them: the offset of a field out of
// its range, if one is.
std::optional<std::uint64_t> bad_time(std::span<const std::byte> b, std::uint64_t at) {
  const auto time = little_endian(b, at, 2), date = little_endian(b, at + 2, 2);
  if ((time & 31) > 29 || (time >> 5 & 63) > 59) return at;
  if ((time >> 11) > 23) return at + 1;
  const auto month = date >> 5 & 15, day = date & 31;
  if (day == 0 || month == 0 || month > 12) return (date & 0x1e0) == 0 ? at + 2 : at + 3;
  return std::nullopt;
}

std::optional<std::uint64_t> bad_name(std::span<const std::byte> b, std::uint64_t at,
                                      std::uint64_t length) {
  for (std::uint64_t i = at; i < at + length && i < b.size(); ++i) {
    const std::uint8_t c = byte_at(b, i);
    if (c < 0x20 || c == 0x7f) return i;
  }
  return std::nullopt;
}

// The extra field's blocks (id, size, data) fill it exactly.
bool extra_holds(std::span<const std::byte> b, std::uint64_t at, std::uint64_t length) {
  std::uint64_t i = 0;
  while (i + 4 <= length) i += 4 + little_endian(b, at + i + 2, 2);
  return i == length || length < 4;
}

struct Entries {
  Finding finding;
  bool thorough = false;
  std::string_view first_name;  // in the sample
};

Entries failed(Finding finding) {
  Entries entries;
  entries.finding = std::move(finding);
  return entries;
}

// The entries from the start, as far as the head goes.
Entries walk_local_headers(const DecodedSample& sample) {
  const auto head = sample.head;
  Entries entries;
  InflateBudget budget;
  std::uint64_t at = 0;
  while (at + 30 <= head.size()) {
    if (!first_difference(head, at, kCentral)) break;
    if (at > 0 && !first_difference(head, at, kEnd)) break;
    if (const auto wrong = first_difference(head, at, kLocal)) {
      entries.finding = Finding::broken(*wrong);
      return entries;
    }
    const auto flags = little_endian(head, at + 6, 2);
    const auto method = little_endian(head, at + 8, 2);
    if (byte_at(head, at + 4) > 63) return failed(Finding::broken(at + 4));
    if (method > 99) return failed(Finding::broken(at + (method > 0xff ? 9 : 8)));
    if (const auto wrong = bad_time(head, at + 10)) return failed(Finding::broken(*wrong));
    const auto crc = static_cast<std::uint32_t>(little_endian(head, at + 14, 4));
    const auto packed = little_endian(head, at + 18, 4);
    const auto name_length = little_endian(head, at + 26, 2);
    const auto extra_length = little_endian(head, at + 28, 2);
    const std::uint64_t data = at + 30 + name_length + extra_length;
    if (const auto wrong = bad_name(head, at + 30, name_length))
      return failed(Finding::broken(*wrong));
    if (data > head.size()) break;
    if (!extra_holds(head, at + 30 + name_length, extra_length)) {
      return failed(Finding::broken(at + 28));
    }
    if (at == 0) {
      entries.first_name =
          std::string_view(reinterpret_cast<const char*>(head.data() + 30), name_length);
    }
    const bool zip64 = packed == 0xffffffff;
    if ((flags & 1) || zip64 || (method != 0 && method != 8)) break;  // not readable here
    std::uint64_t next = 0;
    if (method == 8) {
      const Inflated inflated = inflate_stream(head.subspan(data), Wrapping::raw, budget);
      if (inflated.outcome == Inflated::Outcome::broken) {
        return failed(Finding::broken_exactly(deflate_slip_position(
            head.subspan(data), data, Wrapping::raw, sample.key_length, inflated.consumed,
            {flags & kDescriptor ? std::nullopt : std::optional<std::uint32_t>(crc), false})));
      }
      if (inflated.outcome == Inflated::Outcome::cut) {
        entries.thorough |= inflated.consumed >= sample.key_length;
        break;
      }
      next = data + inflated.consumed;
      std::uint32_t expected = crc;
      if (flags & kDescriptor) {
        if (next + 16 > head.size()) break;
        if (!first_difference(head, next, "PK\x07\x08")) next += 4;
        expected = static_cast<std::uint32_t>(little_endian(head, next, 4));
        next += 12;
      } else if (inflated.consumed != packed) {
        return failed(Finding::broken(at + 18));
      }
      if (expected != inflated.crc) return failed(Finding::broken(std::nullopt));
      entries.thorough |= inflated.consumed >= sample.key_length;
    } else {
      if ((flags & kDescriptor) || data + packed > head.size()) break;
      const auto stored = head.subspan(data, packed);
      if (crc32_of(stored) != crc) {
        const auto slip = crc_slip_position(stored, data, crc, sample.key_length);
        return failed(
            Finding::broken_exactly(slip ? std::optional<std::uint64_t>(*slip) : std::nullopt));
      }
      entries.thorough |= packed >= sample.key_length;
      next = data + packed;
    }
    at = next;
  }
  entries.finding = Finding::sound("");
  return entries;
}

// The end record and the central directory, when the file's end was read.
Finding check_central_directory(const DecodedSample& sample) {
  if (!sample.size) return Finding::sound("");
  const std::uint64_t size = *sample.size;
  // The end record lies in the last 64 KiB (its comment at most), in the
  // tail or, for a file read whole, in the head.
  const std::span<const std::byte> end_part = sample.tail.empty() ? sample.head : sample.tail;
  const std::uint64_t end_offset = sample.tail.empty() ? 0 : sample.tail_offset;
  if (end_offset + end_part.size() != size) return Finding::sound("");
  const std::size_t looked = std::min<std::size_t>(end_part.size(), 65536 + 22);
  const std::optional<std::span<const std::byte>> last = end_part.last(looked);
  const std::uint64_t base = size - last->size();
  // The end record: found from the end, its comment running to the end.
  for (std::uint64_t i = last->size() >= 22 ? last->size() - 22 + 1 : 0; i-- > 0;) {
    if (first_difference(*last, i, kEnd)) continue;
    if (i + 22 + little_endian(*last, i + 20, 2) != last->size()) continue;
    const auto count = little_endian(*last, i + 10, 2);
    if (little_endian(*last, i + 4, 4) != 0) return Finding::broken(base + i + 4);
    if (little_endian(*last, i + 8, 2) != count) return Finding::broken(base + i + 8);
    const auto length = little_endian(*last, i + 12, 4);
    const auto start = little_endian(*last, i + 16, 4);
    if (start == 0xffffffff || count == 0xffff) return Finding::sound("");  // zip64
    if (start + length != base + i) return Finding::broken(base + i + 12);
    const auto directory = sample.range(start, length);
    if (!directory) return Finding::sound("");
    std::uint64_t at = 0;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
      if (at + 46 > directory->size()) return Finding::broken(start + at);
      if (const auto wrong = first_difference(*directory, at, kCentral)) {
        return Finding::broken(start + *wrong);
      }
      if (const auto wrong = bad_time(*directory, at + 12)) return Finding::broken(start + *wrong);
      const auto name_length = little_endian(*directory, at + 28, 2);
      const auto extra_length = little_endian(*directory, at + 30, 2);
      const auto comment_length = little_endian(*directory, at + 32, 2);
      if (little_endian(*directory, at + 34, 2) != 0) return Finding::broken(start + at + 34);
      const auto local = little_endian(*directory, at + 42, 4);
      if (local != 0xffffffff && local >= start) return Finding::broken(start + at + 42);
      if (const auto wrong = bad_name(*directory, at + 46, name_length)) {
        return Finding::broken(start + *wrong);
      }
      if (at + 46 + name_length + extra_length > directory->size() ||
          !extra_holds(*directory, at + 46 + name_length, extra_length)) {
        return Finding::broken(start + at + 30);
      }
      // The entry's own header, when it was read, names it alike.
      if (local != 0xffffffff) {
        if (const auto header = sample.range(local, 30 + name_length)) {
          if (first_difference(*header, 0, kLocal)) return Finding::broken(start + at + 42);
          for (std::uint64_t c = 0; c < name_length; ++c) {
            if (byte_at(*header, 30 + c) != byte_at(*directory, at + 46 + c)) {
              return Finding::broken(start + at + 46 + c);
            }
          }
        }
      }
      at += 46 + name_length + extra_length + comment_length;
    }
    if (at != length) return Finding::broken(base + i + 12);
    return Finding::sound("");
  }
  return Finding::sound("");  // no end record: a zip cut short, its entries checked
}

}  // namespace

Finding check_zip(const DecodedSample& sample) {
  if (sample.head.size() < 30 || first_difference(sample.head, 0, kLocal)) {
    return Finding::absent();
  }
  const Entries entries = walk_local_headers(sample);
  if (entries.finding.state == Finding::State::broken) return entries.finding;
  const Finding end = check_central_directory(sample);
  if (end.state == Finding::State::broken) return end;
  const bool jar = entries.first_name.starts_with("META-INF/");
  return Finding::sound(jar ? "Java archive data (JAR)" : "Zip archive data", entries.thorough);
}

}  // namespace zelvo::password_check

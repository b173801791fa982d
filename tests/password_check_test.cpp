// The checks behind -t, each on a small file of its kind: the right key
// passes, and a wrong key byte at an early and at a late key position is
// found (at that position where the check can tell it).
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/password_check/decoded_sample.h"
#include "cli/password_check/verdict.h"
#include "tests/tar_archive.h"

namespace zelvo::password_check {
namespace {

// The judged() helper spreads a wrong key byte over a file with this period, and the main test
// tries positions 0, 1 and 12, the last one. A file has to be much longer than 13 bytes for each
// position to get a fair share of it.
constexpr std::size_t kKeyLength = 13;

// Low byte first: le(0x5a21, 2) gives the bytes 21 5a. Bits above the width are dropped silently,
// and a width over 8 would shift past the 64 bits of v.
std::string le(std::uint64_t v, int width) {
  std::string s;
  for (int i = 0; i < width; ++i) s += static_cast<char>(v >> (8 * i) & 0xff);
  return s;
}
// High byte first, by counting i down from width - 1 to 0, so be(16, 4) gives 00 00 00 10. The
// limits are those of le().
std::string be(std::uint64_t v, int width) {
  std::string s;
  for (int i = width; i-- > 0;) s += static_cast<char>(v >> (8 * i) & 0xff);
  return s;
}

std::string some_text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    // The number varies the lines without any randomness: 0, 919, 838 and so on, so a file is the
    // same on each run.
    text += "Line " + std::to_string(i * 7919 % 1000) +
            " of a plain text, with words that repeat as words in any text do.\n";
  }
  return text;
}

// Deflated with zlib: raw (windowBits -15), zlib (15) or gzip (31).
std::string deflated(const std::string& data, int window_bits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  // deflateBound() needs the stream already initialised with its window and level. Its result
  // leaves room for the whole output, so the single deflate() call with Z_FINISH below can
  // complete; the excess is cut off by total_out afterwards.
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Zip entries and PNG chunks use this same CRC-32, so both builders share it.
std::uint32_t crc(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

std::string gzip_file() {
  return deflated(some_text(60), 31);
}

std::string zip_file() {
  const std::string text = some_text(40), packed = deflated(text, -15), name = "notes.txt";
  // These 26 bytes, from the version needed to the extra field length, are laid out alike in the
  // local header and in the directory entry. Building them once keeps the two copies equal, which
  // a check comparing them relies on.
  const std::string fields = le(20, 2) + le(0, 2) + le(8, 2) + le(0x6000, 2) + le(0x5a21, 2) +
                             le(crc(text), 4) + le(packed.size(), 4) + le(text.size(), 4) +
                             le(name.size(), 2) + le(0, 2);
  const std::string local = "PK\x03\x04" + fields + name + packed;
  // The fixed part of the entry is 4 + 2 + 26 + 14 = 46 bytes, with the name right after it. The
  // last le(0, 4) is the offset of the local header, zero because the archive starts with it. The
  // gap test below counts on the 46.
  const std::string central = "PK\x01\x02" + le(20, 2) + fields + le(0, 2) + le(0, 2) + le(0, 2) +
                              le(0, 4) + le(0, 4) + name;
  // The directory starts where the local part ends, so local.size() is its offset. Anything put in
  // front of the local header would have to be added here and to the offset in the entry.
  return local + central + "PK\x05\x06" + le(0, 4) + le(1, 2) + le(1, 2) + le(central.size(), 4) +
         le(local.size(), 4) + le(0, 2);
}

// The length counts the data alone, while the CRC covers type and data but not the length.
std::string png_chunk(const std::string& type, const std::string& data) {
  return be(data.size(), 4) + type + data + be(crc(type + data), 4);
}
std::string png_file() {
  std::string pixels;
  for (int y = 0; y < 16; ++y) {
    // Each row starts with a filter byte, here 0 for none, followed by 16 pixels of 3 bytes, which
    // is the 48 of the inner loop. The size, depth 8 and colour type 2 in IHDR must agree with
    // this.
    pixels += '\0';
    for (int x = 0; x < 48; ++x) pixels += static_cast<char>((x * y) & 0xff);
  }
  return "\x89PNG\r\n\x1a\n" +
         png_chunk("IHDR", be(16, 4) + be(16, 4) + std::string("\x08\x02\0\0\0", 5)) +
         png_chunk("IDAT", deflated(pixels, 15)) + png_chunk("IEND", "");
}

std::string pdf_file() {
  const std::string content = deflated(some_text(30), 15);
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  // An offset must be taken just before its object is appended. The first is 9, the length of the
  // version line, and becomes the entry "0000000009 00000 n".
  offsets.push_back(pdf.size());
  pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  offsets.push_back(pdf.size());
  pdf += "2 0 obj\n<< /Length " + std::to_string(content.size()) +
         " /Filter /FlateDecode >>\nstream\n" + content + "\nendstream\nendobj\n";
  const std::size_t table = pdf.size();
  pdf += "xref\n0 3\n0000000000 65535 f \n";
  for (const std::size_t at : offsets) {
    // A cross-reference entry is exactly 20 bytes, including the space before the newline; the
    // 21st is for the terminating zero of snprintf.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    pdf += entry;
  }
  return pdf + "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) +
         "\n%%EOF\n";
}

std::string ar_member(const std::string& name, const std::string& data) {
  // The columns add up to 16 + 12 + 6 + 6 + 8 + 10 + 2 = 60 bytes, plus the terminating zero. A
  // name over 16 characters would push the later columns along and cut off the end mark.
  char header[61];
  std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(),
                "1700000000", "0", "0", "100644", data.size());
  // Members start at even offsets, so odd data gets a newline that the size in the header does not
  // count.
  return header + data + (data.size() % 2 ? "\n" : "");
}
std::string deb_file() {
  return "!<arch>\n" + ar_member("debian-binary", "2.0\n") +
         ar_member("control.tar.gz", gzip_file()) + ar_member("data.tar.gz", gzip_file());
}

std::string tar_file() {
  return testing::tar_archive({{"one.txt", some_text(3)}, {"two.txt", some_text(3)}});
}

std::string elf_file() {
  // The file header, one program header, three section headers and 32 bytes for the section names:
  // 344 in all. The offsets written below follow from this order, so a new part changes them too.
  const std::uint64_t size = 64 + 56 + 3 * 64 + 32;
  // The literal is split after \x7f because the E of ELF is a hex digit and would be read as part
  // of the escape.
  std::string elf = std::string(
                        "\x7f"
                        "ELF\x02\x01\x01\0",
                        8) +
                    std::string(8, '\0');
  elf += le(3, 2) + le(0x3e, 2) + le(1, 4) + le(0x1040, 8) + le(64, 8) + le(64 + 56, 8) + le(0, 4) +
         le(64, 2) + le(56, 2) + le(1, 2) + le(64, 2) + le(3, 2) + le(2, 2);
  elf += le(1, 4) + le(5, 4) + le(0, 8) + le(0, 8) + le(0, 8) + le(size, 8) + le(size, 8) +
         le(0x1000, 8);
  // Section headers name themselves by an offset into this string: 1 is .text and 7 is .shstrtab.
  // The 17 bytes are later padded to 32 by the resize.
  const std::string names = std::string("\0.text\0.shstrtab\0", 17);
  const std::uint64_t names_at = 64 + 56 + 3 * 64;
  elf += std::string(64, '\0');
  elf += le(1, 4) + le(1, 4) + le(6, 8) + le(0x1000, 8) + le(0, 8) + le(64, 8) + le(0, 4) +
         le(0, 4) + le(16, 8) + le(0, 8);
  elf += le(7, 4) + le(3, 4) + le(0, 8) + le(0, 8) + le(names_at, 8) + le(names.size(), 8) +
         le(0, 4) + le(0, 4) + le(1, 8) + le(0, 8);
  elf += names;
  elf.resize(size, '\0');
  return elf;
}

std::string jpeg_file() {
  std::string j = "\xff\xd8";
  // A JPEG segment length counts its own two bytes but not the marker: 16 is 2 + 14 here, and 67
  // below is 2 + 1 + 64.
  j += "\xff\xe0" + be(16, 2) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  j += "\xff\xdb" + be(67, 2) + '\0';
  for (int i = 0; i < 64; ++i) j += static_cast<char>(1 + i % 50);
  j += "\xff\xc0" + be(11, 2) + std::string("\x08\0\x10\0\x10\x01\x01\x11\0", 9);
  // After the table number come 16 counts of codes by length. They must sum to the number of
  // symbols that follow: 1 + 5 + 6 * 1 = 12.
  j += "\xff\xc4" + be(2 + 17 + 12, 2) + '\0' +
       std::string("\0\x01\x05\x01\x01\x01\x01\x01\x01\0\0\0\0\0\0\0", 16) +
       std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 12);
  j += "\xff\xda" + be(8, 2) + std::string("\x01\x01\0\0\x3f\0", 6);
  for (int i = 0; i < 3000; ++i) {
    const char c = static_cast<char>((i * 37 + i / 7) & 0xff);
    j += c;
    // Within the scan an ff byte is followed by a zero, or it would be read as the start of a
    // marker.
    if (c == '\xff') j += '\0';
  }
  return j + "\xff\xd9";
}

std::string font_file() {
  // Adds up the table as big-endian 32-bit words, wrapping at 32 bits. It reads four bytes at a
  // time, so the size must be a multiple of 4; both tables are padded before they are summed.
  const auto sum = [](const std::string& t) {
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < t.size(); i += 4)
      s += static_cast<std::uint32_t>(std::stoul(std::to_string(0))) +
           (static_cast<std::uint32_t>(static_cast<unsigned char>(t[i])) << 24 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(t[i + 1])) << 16 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(t[i + 2])) << 8 |
            static_cast<unsigned char>(t[i + 3]));
    return s;
  };
  std::string head = be(0x00010000, 4) + be(0x00010000, 4) + be(0, 4) + be(0x5f0f3cf5, 4) +
                     be(0x000b, 2) + be(2048, 2) + std::string(16, '\x01') + be(0, 8) + be(0, 4);
  head.resize(56, '\0');
  std::string name = some_text(2);
  // Rounds up to a multiple of 4: the two lines make 146 bytes, which become 148.
  name.resize((name.size() + 3) / 4 * 4, '\0');
  // The tables start after the 12-byte header and two directory entries of 16 bytes, at 44. The
  // name table then follows head at 44 + 56 = 100. A third table would move both.
  const std::uint64_t first = 12 + 2 * 16;
  std::string font = be(0x00010000, 4) + be(2, 2) + be(32, 2) + be(1, 2) + be(0, 2);
  font += "head" + be(sum(head), 4) + be(first, 4) + be(head.size(), 4);
  font += "name" + be(sum(name), 4) + be(first + head.size(), 4) + be(name.size(), 4);
  return font + head + name;
}

std::string mo_file() {
  // The originals must stay in sorted order, since readers of a catalog may search them by halves.
  // The empty one comes first, and its translation holds the catalog's header. The number of
  // entries also appears in the description expected in kKinds.
  const std::vector<std::pair<std::string, std::string>> messages = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"},
      {"cannot open %s", "%s a\xc3\xa7\xc4\xb1lam\xc4\xb1yor"},
      {"done", "bitti"},
      {"interrupted", "kesildi"}};
  const std::size_t n = messages.size();
  std::string strings;
  // With 4 messages the 28-byte header is followed by two tables of 8 bytes per message, at 28 and
  // 60, so the strings start at 92.
  const std::size_t strings_at = 28 + 16 * n;
  std::string originals, translations;
  for (const auto& [original, translation] : messages) {
    // Offsets count from the start of the file. The length leaves out the terminating zero, though
    // it is stored with the string.
    originals += le(original.size(), 4) + le(strings_at + strings.size(), 4);
    strings += original + '\0';
  }
  for (const auto& [original, translation] : messages) {
    translations += le(translation.size(), 4) + le(strings_at + strings.size(), 4);
    strings += translation + '\0';
  }
  return std::string("\xde\x12\x04\x95\0\0\0\0", 8) + le(n, 4) + le(28, 4) + le(28 + 8 * n, 4) +
         le(0, 4) + le(strings_at, 4) + originals + translations + strings;
}

std::string svg_file() {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">\n";
  for (int i = 0; i < 12; ++i) {
    svg += "  <path d=\"m " + std::to_string(i * i * 37) + " 2 h " + std::to_string(i * 3) +
           " v 1 z\" fill=\"#2e3436\"/>\n";
  }
  return svg + "  <g id=\"layer\"><rect x=\"1\" y=\"1\" width=\"3\" height=\"3\"/></g>\n</svg>\n";
}

// Binary data of no kind: a table of small numbers.
std::string table_file() {
  std::string t;
  std::uint32_t state = 2463534242u;
  for (int i = 0; i < 8000; ++i) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    // About a third of the bytes are zero and the rest lie below 40. This uneven spread is all
    // there is to tell a wrong key position from the others, as no format is there to check.
    t += static_cast<char>((state & 0xff) % 3 == 0 ? 0 : (state >> 8) % 40);
  }
  return t;
}

// What `file` decodes to when the key used is wrong by `delta` at key
// position `position` (none for the right key).
Verdict judged(const std::string& file, std::optional<std::size_t> position, int delta = 0x20) {
  std::vector<std::byte> bytes(file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    bytes[i] = static_cast<std::byte>(file[i]);
    // A wrong key byte shows as the same XOR on every 13th byte: position 1 changes bytes 1, 14,
    // 27 and so on. The whole file goes in as the head, so no tail is set.
    if (position && i % kKeyLength == *position) bytes[i] ^= static_cast<std::byte>(delta);
  }
  DecodedSample sample;
  sample.head = bytes;
  sample.size = bytes.size();
  sample.key_length = kKeyLength;
  return judge(sample);
}

// The kind is compared exactly with the verdict's text. Where positioned is false, a slip must
// still be judged wrong, but the position reported is not checked.
struct Kind {
  const char* name;
  std::string (*file)();
  const char* kind;
  bool positioned;  // a slip's key position is named
};

const Kind kKinds[] = {
    {"gzip", gzip_file, "gzip compressed data", true},
    {"zip", zip_file, "Zip archive data", false},
    {"png", png_file, "PNG image data", true},
    {"pdf", pdf_file, "PDF document, version 1.7", false},
    {"deb", deb_file, "Debian binary package", true},
    {"tar", tar_file, "POSIX tar archive", true},
    {"elf", elf_file, "ELF 64-bit LSB shared object", true},
    {"jpeg", jpeg_file, "JPEG image data", false},
    {"font", font_file, "TrueType Font data", false},
    {"mo", mo_file, "GNU message catalog (little endian), 4 messages", true},
    {"svg", svg_file, "SVG Scalable Vector Graphics image", true},
    {"text", [] { return some_text(30); }, "ASCII text", true},
    {"table", table_file, "data", true},
};

TEST(PasswordCheck, EachKindPassesTheRightKeyAndFindsAWrongByte) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string file = kind.file();
    const Verdict right = judged(file, std::nullopt);
    EXPECT_EQ(right.answer, Answer::right);
    EXPECT_EQ(right.kind, kind.kind);
    for (const std::size_t position : {std::size_t{0}, std::size_t{1}, kKeyLength - 1}) {
      // 0x20 changes the case of a letter, 0x07 flips three low bits and 0x01 a single one. With
      // three positions, each kind is judged wrong nine times.
      for (const int delta : {0x20, 0x07, 0x01}) {
        SCOPED_TRACE("position " + std::to_string(position) + ", by " + std::to_string(delta));
        const Verdict wrong = judged(file, position, delta);
        EXPECT_EQ(wrong.answer, Answer::wrong);
        if (kind.positioned) {
          EXPECT_EQ(wrong.key_position, position);
        }
      }
    }
  }
}

// Random bytes: no kind, and every key position alike random.
TEST(PasswordCheck, RandomDataOfNoKindCannotBeTold) {
  std::string random;
  std::uint64_t state = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    random += static_cast<char>(state & 0xff);
  }
  EXPECT_EQ(judged(random, std::nullopt).answer, Answer::cannot_tell);
  // Random bytes stay just as random after an XOR with a constant, so even a real slip leaves no
  // trace here.
  EXPECT_EQ(judged(random, 5).answer, Answer::cannot_tell);
  // Too short to tell the classes apart, and no kind: no guess either.
  EXPECT_EQ(judged("\x13\x8a\xf2\x44", std::nullopt).answer, Answer::cannot_tell);
}

// A password typed with Caps Lock on changes every letter by the same bit:
// every position agrees, yet the kind shows only with that bit set back.
TEST(PasswordCheck, CapsLockIsWrongEvenThoughEveryPositionAgrees) {
  for (const Kind& kind : kKinds) {
    if (std::string(kind.name) == "table") continue;  // no kind to show
    SCOPED_TRACE(kind.name);
    std::string file = kind.file();
    // The bit is flipped in all bytes, so no key position differs from another, and judged() adds
    // no slip of its own.
    for (char& c : file) c ^= 0x20;
    EXPECT_EQ(judged(file, std::nullopt).answer, Answer::wrong);
  }
}

// Only the start and the end are given to the checks (the CLI reads no
// more): a zip's directory at the end is checked across the gap.
TEST(PasswordCheck, TheEndOfAFileIsCheckedAcrossTheGap) {
  const std::string zip = zip_file();
  for (const bool slip : {false, true}) {
    std::vector<std::byte> bytes(zip.size());
    for (std::size_t i = 0; i < zip.size(); ++i) bytes[i] = static_cast<std::byte>(zip[i]);
    const std::size_t directory = zip.find("PK\x01\x02");
    // The fixed part of the entry is 46 bytes, so this turns the third letter of notes.txt from t
    // to u. One byte alone changes, and the local header's copy of the name, in the head, stays as
    // it was.
    if (slip) bytes[directory + 46 + 2] ^= std::byte{0x01};  // in the directory's copy of the name
    DecodedSample sample;
    // The head stops 100 bytes before the directory and the tail starts 10 before it, which leaves
    // 90 bytes of the packed text ungiven. The packed text must be long enough for the subtraction
    // not to wrap.
    sample.head = std::span<const std::byte>(bytes).first(directory - 100);
    sample.tail = std::span<const std::byte>(bytes).subspan(directory - 10);
    // This must match the start of the subspan: offsets in the zip count from the start of the
    // file, so the directory lies at index 10 of the tail.
    sample.tail_offset = directory - 10;
    // The size is that of the whole file, gap included, not of the two parts given.
    sample.size = bytes.size();
    sample.key_length = kKeyLength;
    EXPECT_EQ(judge(sample).answer, slip ? Answer::wrong : Answer::right);
  }
}

}  // namespace
}  // namespace zelvo::password_check

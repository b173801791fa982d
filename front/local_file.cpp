/*
 * Turns a file: URL or a plain path into the bytes of a local file's name, and such bytes into
 * text that a window can show. given_file_path() chooses between the two readings and
 * local_file_path() takes a URL apart; what they accept goes through named_by_its_text(), which
 * searches the folder when the name leads to nothing as it stands. That search compares names by
 * what shown_name() makes of them. No state is kept between calls.
 */
#include "front/local_file.h"

#include <algorithm>
#include <cctype>

#include "engine/system/absolute_path.h"
#include "engine/system/folder_names.h"
#include "paths/path_text.h"

namespace zelvo {
namespace {

// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when
// none starts there (overlong forms, surrogates and code points beyond
// U+10FFFF are none).
std::size_t valid_sequence(std::string_view bytes) {
  // `bytes` must not be empty, as its first byte is read at once. The cast matters where char is
  // signed: 0xC3 would be negative there and pass for ASCII below.
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  // The smallest code point that needs this length; anything below it is an overlong form. C0 AF
  // gives 0x2F, under 0x80, and is refused.
  char32_t least = 0;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, code = lead & 0x1f, least = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, code = lead & 0x0f, least = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((at(i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (at(i) & 0x3f);
  }
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// -1 marks a character that is no hex digit, so callers test for >= 0.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each %XX becomes its byte; a % that starts no such escape stays.
std::string percent_decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Decoding is done once, left to right: "%2541" becomes "%41" and is not read again. An escape
    // cut short by the end, as in "100%" or "%4", stays as written.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

constexpr std::string_view kFileScheme = "file:";

bool has_file_scheme(std::string_view text) {
  return text.size() >= kFileScheme.size() &&
         equal_ignoring_case(text.substr(0, kFileScheme.size()), kFileScheme);
}

}  // namespace

// Text that is already valid comes back unchanged, U+FFFD included, so applying this twice gives
// the same as once; named_by_its_text() relies on that.
std::string shown_name(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = valid_sequence(bytes);
    if (length == 0) {
      shown += "\xef\xbf\xbd";
      // Only one byte is dropped, so that a valid sequence starting right after the bad byte is
      // still read.
      bytes.remove_prefix(1);
    } else {
      shown += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return shown;
}

std::optional<std::string> local_file_path(std::string_view url, FileSystem& files) {
  if (!has_file_scheme(url)) return std::nullopt;
  std::string_view rest = url.substr(kFileScheme.size());
  // A query or a fragment is no part of the name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    // For "///home/a" the slash is found at 2, which leaves an empty host and "/home/a". With no
    // further slash all the rest is host, and the empty path is refused further down.
    const std::size_t path_start = std::min(rest.find('/', 2), rest.size());
    std::string_view host = rest.substr(2, path_start - 2);
    // User information before the host and a port after it are cut away, so "me@localhost:80" is
    // compared as "localhost".
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) {
      host.remove_prefix(at + 1);
    }
    host = host.substr(0, host.find(':'));
    if (!host.empty() && !equal_ignoring_case(host, "localhost")) return std::nullopt;
    rest.remove_prefix(path_start);
  }
  // Decoded only after the query, the fragment and the host are split off, so that an escaped
  // "%23" ends up as a "#" in the name instead of starting a fragment.
  std::string path = percent_decoded(rest);
  if (path.find('\0') != std::string::npos) return std::nullopt;
  if (kSeparator == '/') {
    if (!path.starts_with('/')) return std::nullopt;
  } else {
    // Where paths begin with a drive, "/C:/x" names C:\x.
    if (path.size() < 3 || path[0] != '/' || !std::isalpha(static_cast<unsigned char>(path[1])) ||
        path[2] != ':') {
      return std::nullopt;
    }
    path.erase(0, 1);
    std::replace(path.begin(), path.end(), '/', kSeparator);
  }
  return named_by_its_text(path, files);
}

std::optional<std::string> given_file_path(std::string_view argument, FileSystem& files) {
  const std::string path(argument);
  if (has_file_scheme(argument) && !files.status(path, false)) {
    return local_file_path(argument, files);
  }
  return named_by_its_text(absolute_path(path), files);
}

std::string named_by_its_text(const std::string& path, FileSystem& files) {
  if (path.empty() || files.status(path, false)) return path;
  const std::string folder = Klasor_Yolu(path);
  // A path rebuilt from text already holds U+FFFD and shows as itself, while the real name in the
  // folder gets U+FFFD for its bad bytes, so the two texts meet. For example, the bytes "caf" and
  // E9 match "caf" with U+FFFD.
  const std::string wanted = shown_name(Dosya_Adi(path));
  const std::optional<std::vector<std::string>> names =
      folder_names(folder.empty() ? std::string(1, kSeparator) : folder);
  if (!names) return path;
  const std::string* found = nullptr;
  for (const std::string& name : *names) {
    if (shown_name(name) != wanted) continue;
    if (found) return path;  // two names that show alike: neither is guessed
    found = &name;
  }
  return found ? folder + *found : path;
}

// A path with no status counts as no folder.
bool names_folder(const std::string& path, FileSystem& files) {
  const std::optional<FileStatus> status = files.status(path, true);
  return status && status->kind == FileKind::directory;
}

}  // namespace zelvo

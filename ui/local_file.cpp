/*
 * Turns what a file manager passes, a URL or a plain path, into a path in file-system bytes. Both
 * routes end in named_by_its_text, which looks in the folder for a matching name when the path as
 * given does not exist.
 */
#include "ui/local_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QByteArray>
#include <QFile>
#include <QUrl>
#include <cctype>
#include <filesystem>

#include "paths/path_text.h"

std::optional<std::string> local_file_path(const QUrl& url) {
  const QString host = url.host();
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 ||
      (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)) {
    return std::nullopt;
  }
  // Decoding the escaped path straight to bytes keeps a name that is not valid UTF-8: "%FC"
  // becomes the single byte 0xFC.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // A zero byte, from "%00", would cut the path short in the C calls.
  if (!path.startsWith('/') || path.contains('\0')) return std::nullopt;
  return named_by_its_text(path.toStdString());
}

namespace {

QString shown(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// "file:" in any case, the scheme of a URL that a file manager passes.
bool has_file_scheme(std::string_view argument) {
  constexpr std::string_view scheme = "file:";
  if (argument.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(argument[i])) != scheme[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> given_file_path(std::string_view argument) {
  const std::string path(argument);
  struct stat st {};
  // An existing file whose own name begins with "file:" is taken as a path, not as a URL.
  if (has_file_scheme(argument) && ::lstat(path.c_str(), &st) != 0) {
    // Bytes a URL may not hold as they are (a name's raw bytes beyond
    // ASCII, spaces) are escaped first, so that each stays one byte.
    QByteArray encoded;
    for (const char byte : argument) {
      const auto code = static_cast<unsigned char>(byte);
      // A space becomes "%20" and byte 9 becomes "%09". The percent sign is left alone, so escapes
      // already present are not escaped twice.
      if (code <= 0x20 || code >= 0x7f) {
        encoded += '%';
        encoded += QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
      } else {
        encoded += byte;
      }
    }
    return local_file_path(QUrl::fromEncoded(encoded));
  }
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return named_by_its_text(error ? path : whole.string());
}

std::string named_by_its_text(const std::string& path) {
  struct stat st {};
  // An exact match wins, and lstat lets a link count even when its target is gone.
  if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  const std::string folder = zelvo::Klasor_Yolu(path);
  // Names are compared as Qt decodes them, so a file can be found although its bytes differ from
  // those given.
  const QString wanted = shown(zelvo::Dosya_Adi(path));
  std::string found;
  if (DIR* entries = ::opendir(folder.empty() ? "/" : folder.c_str())) {
    int matches = 0;
    while (const dirent* entry = ::readdir(entries)) {
      // No slash is added here, so the folder must still end in its own.
      if (shown(entry->d_name) == wanted && ++matches == 1) found = folder + entry->d_name;
    }
    ::closedir(entries);
    if (matches != 1) found.clear();  // two names that show alike: neither is guessed
  }
  return found.empty() ? path : found;
}

bool names_folder(const std::string& path) {
  struct stat st {};
  // Unlike lstat, stat follows links, so a link to a folder counts as one; a path that cannot be
  // examined does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

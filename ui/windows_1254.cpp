#include "ui/windows_1254.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

}  // namespace

std::optional<std::string> windows_1254_bytes(const QString& text) {
  const iconv_t handle = iconv_open("CP1254", "UTF-8");
  if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, IconvCloser> closer(handle);

  QByteArray utf8 = text.toUtf8();
  std::string bytes(static_cast<std::size_t>(utf8.size()), '\0');  // never longer than UTF-8
  char* in = utf8.data();
  std::size_t in_left = static_cast<std::size_t>(utf8.size());
  char* out = bytes.data();
  std::size_t out_left = bytes.size();
  if (iconv(handle, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  bytes.resize(bytes.size() - out_left);
  return bytes;
}

QValidator::State Windows1254Validator::validate(QString& input, int&) const {
  return windows_1254_bytes(input) ? Acceptable : Invalid;
}

#include "engine/system/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/secrets.h"

namespace zelvo {
namespace {

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// The C library loads its converter on the first use, and reports any
// failure to load it (a read interrupted by a signal, a read error) as it
// reports a converter it does not have, EINVAL: a failure that passes is
// gone at the next try.
constexpr int kConverterTries = 3;

iconv_t converter() {
  iconv_t handle = reinterpret_cast<iconv_t>(-1);
  for (int tries = 0; handle == reinterpret_cast<iconv_t>(-1) && tries < kConverterTries; ++tries) {
    handle = iconv_open("CP1254", "UTF-8");
    if (handle == reinterpret_cast<iconv_t>(-1) && errno != EINVAL && errno != EINTR) break;
  }
  if (handle != reinterpret_cast<iconv_t>(-1)) return handle;
  // EINVAL names no cause here: its words, "Invalid argument", would blame
  // the caller.
  const std::string why = errno == EINVAL
                              ? "the C library has no converter for it or could not load it"
                              : std::strerror(errno);
  throw CodePageUnavailable("no conversion to the Turkish Windows code page (1254): " + why);
}

}  // namespace

std::optional<std::string> windows_1254_bytes(std::string_view utf8,
                                              std::size_t* unconvertible_at) {
  const iconv_t handle = converter();
  const std::unique_ptr<void, IconvCloser> closer(handle);

  // iconv takes a writable input: the copy, like the output, is wiped.
  std::string input(utf8);
  std::string bytes(input.size(), '\0');  // never longer than the UTF-8
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = bytes.data();
  std::size_t out_left = bytes.size();
  const bool converted =
      iconv(handle, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
  if (!converted && unconvertible_at) {
    *unconvertible_at = static_cast<std::size_t>(in - input.data());
  }
  wipe(input);
  if (!converted) {
    wipe(bytes);
    return std::nullopt;
  }
  bytes.resize(bytes.size() - out_left);
  return bytes;
}

}  // namespace zelvo

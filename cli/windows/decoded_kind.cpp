#include "cli/decoded_kind.h"

#include <stdexcept>

#include "cli/i18n.h"

namespace zelvo::cli {

// There is no magic database on Windows to tell kinds apart by.
const char* DecodedKind::unavailable() {
  return _("-t is not available on Windows: there is no magic database to tell kinds by");
}

DecodedKind::DecodedKind() : cookie_(nullptr) {
  throw std::runtime_error(
      "telling a file's kind needs the magic database of libmagic, which "
      "the Windows build does not have");
}

DecodedKind::~DecodedKind() = default;

std::string DecodedKind::of(FileHandle, std::string_view, const std::string&,
                            const std::atomic<bool>*) const {
  return std::string(kUnknownKind);
}

}  // namespace zelvo::cli

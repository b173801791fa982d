#include "cli/decoded_kind.h"

namespace zelvo::cli {

// There is no magic database on Windows: kinds are named by the checks.
DecodedKind::DecodedKind() : cookie_(nullptr) {}

DecodedKind::~DecodedKind() = default;

std::string DecodedKind::named(std::span<const std::byte>) const {
  return {};
}

}  // namespace zelvo::cli

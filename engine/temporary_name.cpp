#include "engine/temporary_name.h"

#include <cstdint>
#include <cstdio>

#include "engine/system/names.h"
#include "paths/path_text.h"

namespace zelvo {
namespace {

// A name cut short is cut between characters, so that it is still text
// where the system keeps names as text.
bool continues_a_character(char c) {
  return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}  // namespace

std::string temporary_path(const std::string& destination, std::string_view tag) {
  const std::size_t name_at = destination.rfind(kSeparator) + 1;  // 0 without a folder
  const std::string_view name = std::string_view(destination).substr(name_at);
  const std::string tail = std::string(tag) + std::string(kTemporarySuffix);
  if (name_fits(std::string(name) + tail)) return destination + tail;
  // FNV-1a of the whole name: the same on every run and every machine, so
  // that a leftover of an earlier pass is found again.
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  char hashed[18];
  std::snprintf(hashed, sizeof hashed, "~%016llx", static_cast<unsigned long long>(hash));
  const std::string ending = hashed + tail;
  std::size_t kept = name.size();
  while (kept > 0 && (!name_fits(std::string(name.substr(0, kept)) + ending) ||
                      (kept < name.size() && continues_a_character(name[kept])))) {
    --kept;
  }
  return destination.substr(0, name_at + kept) + ending;
}

}  // namespace zelvo

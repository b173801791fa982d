// "Is this the right password?" without a header in the format: the start
// of a file, decoded in memory, is read for its kind as `file` reads it. A
// file decoded with the right password is almost always a known kind, and
// with a wrong one almost always only "data".
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "engine/system/file_system.h"

namespace zelvo::cli {

class DecodedKind {
 public:
  // Why kinds cannot be told on this system at all, translated; null
  // where they can. Asked before any password, so that -t is refused at
  // once.
  static const char* unavailable();

  // Loads the system's magic database once; throws std::runtime_error
  // when it cannot.
  DecodedKind();
  DecodedKind(const DecodedKind&) = delete;
  DecodedKind& operator=(const DecodedKind&) = delete;
  ~DecodedKind();

  // The kind of what the first bytes read from `fd` decode to ("PDF
  // document, version 1.7", or "data" when none is known); with an empty
  // key, of the bytes as they are. The bytes read are wiped. Throws IoError
  // (about `name`) on a failed read.
  // A stop asked for through `interrupted` ends a wait for input with
  // PassInterrupted.
  std::string of(FileHandle fd, std::string_view key, const std::string& name,
                 const std::atomic<bool>* interrupted = nullptr) const;

 private:
  void* cookie_;
};

// libmagic's word for bytes of no known kind.
inline constexpr std::string_view kUnknownKind = "data";

}  // namespace zelvo::cli

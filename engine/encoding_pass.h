// The encoding pass: every byte of the source XOR the next byte of the
// repeating key, written to a temporary file that takes the destination's
// place (the source's own, in place) only when it is complete.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/block_size.h"
#include "engine/day_clock.h"
#include "engine/pass_host.h"
#include "engine/system/file_system.h"
#include "engine/system/pass_interrupted.h"

namespace zelvo {

inline constexpr std::string_view kTemporarySuffix = "zelvo";
inline constexpr std::string_view kReplaceTitle = "Dikkat ! - Zelvo s Encoder";
inline constexpr std::string_view kReplaceText =
    "Hedef dosya zaten mevcut.Dosyanin \xc3\xbc"
    "zerine yazilsin mi ?";

struct PassEnvironment {
  FileSystem* file_system = nullptr;  // the real one when null
  DayClock clock;                     // monotonic_day_fraction when empty
  // When set, the pass stops before its next block with PassInterrupted,
  // cleaning up as after an error.
  const std::atomic<bool>* interrupted = nullptr;
  // Never replaces a file, not even one that took the output's name while
  // the pass ran: the output then ends with "File exists".
  bool never_replace = false;
  // In place, a file that stands under the temporary name is asked about
  // (and replaced on Yes); when false it is left alone and the output takes
  // another free name.
  bool ask_about_leftover = true;
  // Given the name of a file found under the temporary name and left
  // alone there (left by a pass that was killed), the output having taken
  // a free name beside it.
  std::string* leftover_kept = nullptr;
  // What the caller has just learnt of the source's name (links followed),
  // so that it is not looked up again.
  const FileStatus* source_looked_up = nullptr;
  // The cores the block loop may use: 0 for as many as the process may run
  // on. One runs the plain loop, more the two workers, so that either can
  // be chosen whatever the machine.
  int cores = 0;
};

// The source size in blocks, to the nearest whole block (halves to even),
// capped so that the progress maximum still fits 32 bits.
std::int32_t block_count(std::int64_t size);

// Returns true when the whole source was encoded, false when the user would
// not let an existing output be replaced. File failures throw IoError; an
// empty key throws std::invalid_argument before any file is touched.
bool sifrele(PassHost& host, const std::string& source, const std::string& destination,
             std::string_view key, const PassEnvironment& environment = {});

}  // namespace zelvo

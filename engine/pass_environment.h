// What a caller may set of an encoding pass beyond its files and key: the
// seams it runs on and how it treats what it finds.
#pragma once

#include <atomic>
#include <string>

#include "engine/day_clock.h"
#include "engine/system/file_system.h"

namespace zelvo {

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

}  // namespace zelvo

#include "engine/encoding_pass.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/block_loop.h"
#include "engine/block_size.h"
#include "engine/io_error.h"
#include "engine/pass_file.h"
#include "engine/pass_output.h"
#include "engine/remaining_time.h"
#include "engine/seam_failure.h"
#include "engine/secrets.h"
#include "engine/system/pass_interrupted.h"

namespace zelvo {
namespace {

constexpr std::int32_t kCountCap = std::numeric_limits<std::int32_t>::max() - 1;

std::int32_t capped(std::int64_t value) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kCountCap));
}

}  // namespace

std::int32_t block_count(std::int64_t size) {
  // nearbyint rounds halves to even in the default rounding mode.
  const double blocks = std::nearbyint(static_cast<double>(size) / static_cast<double>(kBlockSize));
  return static_cast<std::int32_t>(std::min<double>(blocks, kCountCap));
}

bool sifrele(PassHost& host, const std::string& source, const std::string& destination,
             std::string_view key, const PassEnvironment& environment) {
  if (key.empty()) throw std::invalid_argument("the key is empty");
  check_name(source, IoStep::open_source);
  check_name(destination, IoStep::create_output);
  const StackWipedAtTheEnd wiped;
  FileSystem& fs = environment.file_system ? *environment.file_system : real_file_system();
  const DayClock clock = environment.clock ? environment.clock : DayClock(monotonic_day_fraction);

  FileStatus opened;
  File input = open_source(fs, source, opened, environment.source_looked_up);
  const std::int32_t blocks = block_count(opened.size);
  host.set_progress_minimum(0);
  host.set_progress_maximum(blocks + 1);

  OutputPlan plan = plan_output(fs, source, opened, destination);
  plan.never_replace = environment.never_replace && !plan.in_place;
  plan.leftover_asked_about = environment.ask_about_leftover;
  // In place the source is what gets replaced, so no other pass may read it
  // meanwhile either.
  hold_lock(fs, input, plan.in_place ? LockMode::exclusive : LockMode::shared);
  Output out(fs, plan, opened);
  const bool opened_output = out.open(host);
  if (environment.leftover_kept) *environment.leftover_kept = out.leftover_kept();
  if (!opened_output) {
    input.close();
    return false;
  }

  // Room for the whole output up front: a full disk fails here, before
  // anything is written, and the file system can lay the file out in one
  // piece. A file system that cannot reserve is written all the same. A
  // file of one block is one write: its own failure says as much.
  if (opened.size > static_cast<std::int64_t>(kBlockSize)) {
    if (const int reserved = fs.reserve(out.handle(), opened.size);
        reserved < 0 && reserved != -EOPNOTSUPP) {
      fail(fs, reserved, plan.destination, IoStep::write);
    }
  }

  std::int64_t blocks_done = 0;
  encode_blocks(fs, {input.handle(), source, out.handle(), plan.destination, plan.in_place}, key,
                opened.size, environment.cores, clock, [&](const Turn& turn) {
                  host.draw_text(
                      14, 273, Kalan_Sure(capped(blocks_done), blocks, turn.first_block_duration));
                  host.set_progress_position(capped(blocks_done));
                  ++blocks_done;
                  // Once the last block is written the pass completes.
                  if (!turn.last && environment.interrupted && environment.interrupted->load()) {
                    throw PassInterrupted();
                  }
                });

  if (!plan.in_place) input.close();
  out.finish(input);
  // In place the source stays held until its replacement stands in its
  // place; it was only read, so its close has nothing left to report.

  host.set_progress_position(host.progress_minimum());
  host.draw_text(10, 273, std::string(45, ' '));
  return true;
}

}  // namespace zelvo

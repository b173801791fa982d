#include "engine/encoding_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/io_error.h"
#include "engine/pass_files.h"
#include "engine/remaining_time.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::int32_t kCountCap = std::numeric_limits<std::int32_t>::max() - 1;

std::int32_t capped(std::int64_t value) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kCountCap));
}

struct PageAlignedDelete {
  void operator()(std::byte* bytes) const {
    ::operator delete[](bytes, std::align_val_t{kPageSize});
  }
};

}  // namespace

PassInterrupted::PassInterrupted() : std::runtime_error("interrupted") {}

std::int32_t block_count(std::int64_t size) {
  // nearbyint rounds halves to even in the default rounding mode.
  const double blocks = std::nearbyint(static_cast<double>(size) / 131072.0);
  return static_cast<std::int32_t>(std::min<double>(blocks, kCountCap));
}

bool sifrele(PassHost& host, const std::string& source, const std::string& destination,
             std::string_view key, const PassEnvironment& environment) {
  if (key.empty()) throw std::invalid_argument("the key is empty");
  FileSystem& fs = environment.file_system ? *environment.file_system : real_file_system();
  const DayClock clock = environment.clock ? environment.clock : DayClock(monotonic_day_fraction);

  FileStatus opened;
  File input = open_source(fs, source, opened);
  const std::int32_t blocks = block_count(opened.size);
  host.set_progress_minimum(0);
  host.set_progress_maximum(blocks + 1);

  const OutputPlan plan =
      plan_output(fs, source, opened, destination, environment.new_output_through_temporary);
  // In place the source is what gets replaced, so it is held as well.
  if (plan.in_place) hold_lock(fs, input);
  Output out(fs, plan, opened);
  if (!out.open(host)) {
    input.close();
    return false;
  }

  // Page-aligned, so that the kernel copies whole pages in and out.
  const std::unique_ptr<std::byte[], PageAlignedDelete> block(new (std::align_val_t{kPageSize})
                                                                  std::byte[kBlockSize]);
  const std::span<std::byte> buffer(block.get(), kBlockSize);
  KeyStream key_stream(key);
  std::int64_t blocks_done = 0;
  double block_duration = 0;
  long read = 0;
  do {
    if (environment.interrupted && environment.interrupted->load()) throw PassInterrupted();
    const bool first = blocks_done == 0;
    const double start = first ? clock() : 0;
    read = fs.read(input.fd(), buffer);
    if (read < 0) fail(fs, read, source);
    const std::span<std::byte> data(buffer.data(), static_cast<std::size_t>(read));
    key_stream.apply(data);
    const long written = fs.write(out.fd(), data);
    if (written < 0) fail(fs, written, out.path());
    // A short write that names no error is a full disk all the same.
    if (written != read) throw IoError(101);
    if (first) block_duration = clock() - start;
    host.draw_text(14, 273, Kalan_Sure(capped(blocks_done), blocks, block_duration));
    host.set_progress_position(capped(blocks_done));
    ++blocks_done;
  } while (read != 0);

  input.close();
  out.finish();

  host.set_progress_position(host.progress_minimum());
  host.draw_text(10, 273, std::string(45, ' '));
  return true;
}

}  // namespace zelvo

#include "engine/encoding_pass.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/io_error.h"
#include "engine/remaining_time.h"
#include "engine/xor_kernel.h"

namespace zelvo {
namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::int32_t kCountCap = std::numeric_limits<std::int32_t>::max() - 1;

std::int32_t capped(std::int64_t value) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kCountCap));
}

std::string folder_of(const std::string& path) {
  const auto folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

[[noreturn]] void fail(FileSystem& fs, long result, const std::string& path) {
  const int error = static_cast<int>(-result);
  bool folder_missing = false;
  if (error == ENOENT) {
    const auto folder = fs.status(folder_of(path), true);
    folder_missing = !folder || folder->kind != FileKind::directory;
  }
  throw IoError(io_error_code(error, folder_missing));
}

int checked(FileSystem& fs, int result, const std::string& path) {
  if (result < 0) fail(fs, result, path);
  return result;
}

// An open file that is closed on every path; close() reports, the
// destructor (reached only when something already failed) does not.
class File {
 public:
  File(FileSystem& fs, int fd, std::string path) : fs_(fs), fd_(fd), path_(std::move(path)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (fd_ >= 0) fs_.close(fd_);
  }
  int fd() const { return fd_; }
  void close() { checked(fs_, fs_.close(std::exchange(fd_, -1)), path_); }

 private:
  FileSystem& fs_;
  int fd_;
  std::string path_;
};

// Makes the source writable for the pass and puts its mode back, at the
// latest when the pass is left by an error.
class SourceMode {
 public:
  SourceMode(FileSystem& fs, std::string path, std::optional<mode_t> kept)
      : fs_(fs), path_(std::move(path)), kept_(kept) {
    if (kept_) fs_.set_mode(path_, *kept_ | S_IWUSR);
  }
  SourceMode(const SourceMode&) = delete;
  SourceMode& operator=(const SourceMode&) = delete;
  ~SourceMode() { restore(); }
  std::optional<mode_t> kept() const { return kept_; }
  void restore() {
    if (kept_) fs_.set_mode(path_, *std::exchange(kept_, std::nullopt));
  }

 private:
  FileSystem& fs_;
  std::string path_;
  std::optional<mode_t> kept_;
};

// The in-place output under its temporary name: removed unless it took
// the destination's place.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(FileSystem& fs) : fs_(fs) {}
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;
  ~TemporaryOutput() {
    if (!path_.empty()) fs_.remove(path_);
  }
  void created(const std::string& path) { path_ = path; }
  void placed() { path_.clear(); }

 private:
  FileSystem& fs_;
  std::string path_;
};

struct PageAlignedDelete {
  void operator()(std::byte* bytes) const {
    ::operator delete[](bytes, std::align_val_t{kPageSize});
  }
};

bool same_file(const FileStatus& a, const std::optional<FileStatus>& b) {
  return b && a.device == b->device && a.inode == b->inode;
}

}  // namespace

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

  // A folder, FIFO or device is refused before it is changed or opened.
  const auto source_status = fs.status(source, true);
  if (source_status && source_status->kind != FileKind::regular) throw IoError(5);
  SourceMode source_mode(fs, source,
                         source_status ? std::optional(source_status->mode) : std::nullopt);

  File input(fs, checked(fs, fs.open_existing(source), source), source);
  const auto opened = fs.status(input.fd());
  if (!opened || opened->kind != FileKind::regular) throw IoError(5);

  const std::int32_t blocks = block_count(opened->size);
  host.set_progress_minimum(0);
  host.set_progress_maximum(blocks + 1);

  // The same file under another path text is worked in place too, or
  // creating the output would truncate the source before it is read. A
  // link is replaced at the file it points to, and stays a link.
  const bool in_place = destination == source || same_file(*opened, fs.status(destination, true));
  std::string target = destination;
  if (in_place) {
    const auto link = fs.status(destination, false);
    if (link && link->kind == FileKind::symlink) {
      if (auto resolved = fs.resolve(destination); !resolved.empty()) target = resolved;
    }
  }
  const std::string output = in_place ? target + std::string(kTemporarySuffix) : destination;

  if (const int probe = fs.open_existing(output); probe >= 0) {
    File existing(fs, probe, output);
    if (host.ask(std::string(kReplaceTitle), std::string(kReplaceText)) != Answer::yes) {
      input.close();
      existing.close();
      source_mode.restore();
      return false;
    }
    existing.close();
  }

  TemporaryOutput temporary(fs);
  File out(fs, checked(fs, fs.create(output, in_place), output), output);
  if (in_place) temporary.created(output);

  // Page-aligned, so that the kernel copies whole pages in and out.
  const std::unique_ptr<std::byte[], PageAlignedDelete> block(new (std::align_val_t{kPageSize})
                                                                  std::byte[kBlockSize]);
  const std::span<std::byte> buffer(block.get(), kBlockSize);
  KeyStream key_stream(key);
  std::int64_t blocks_done = 0;
  double block_duration = 0;
  long read = 0;
  do {
    const bool first = blocks_done == 0;
    const double start = first ? clock() : 0;
    read = fs.read(input.fd(), buffer);
    if (read < 0) fail(fs, read, source);
    const std::span<std::byte> data(buffer.data(), static_cast<std::size_t>(read));
    key_stream.apply(data);
    const long written = fs.write(out.fd(), data);
    if (written < 0) fail(fs, written, output);
    // A short write that names no error is a full disk all the same.
    if (written != read) throw IoError(101);
    if (first) block_duration = clock() - start;
    host.draw_text(14, 273, Kalan_Sure(capped(blocks_done), blocks, block_duration));
    host.set_progress_position(capped(blocks_done));
    ++blocks_done;
  } while (read != 0);

  input.close();
  if (in_place) {
    // On disk before it takes the destination's name, and only then given
    // the kept mode: a private file is never readable by others meanwhile.
    checked(fs, fs.sync(out.fd()), output);
    out.close();
    if (source_mode.kept()) fs.set_mode(output, *source_mode.kept());
    checked(fs, fs.rename(output, target), target);
    temporary.placed();
    fs.sync_folder(folder_of(target));
  } else {
    out.close();
  }

  host.set_progress_position(host.progress_minimum());
  source_mode.restore();
  host.draw_text(10, 273, std::string(45, ' '));
  return true;
}

}  // namespace zelvo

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
  throw IoError::from_errno(error, folder_missing);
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
  File(File&& other) noexcept
      : fs_(other.fs_), fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (fd_ >= 0) fs_.close(fd_);
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void close() { checked(fs_, fs_.close(std::exchange(fd_, -1)), path_); }

 private:
  FileSystem& fs_;
  int fd_;
  std::string path_;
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

// Every file a pass writes is locked for as long as it is open, so that a
// second pass on the same file stops at once instead of writing through
// the first. A file system that has no locks is written unlocked.
void hold_lock(FileSystem& fs, const File& file) {
  if (fs.lock(file.fd()) == -EWOULDBLOCK) throw IoError(kFileInUse);
}

void require_regular(FileSystem& fs, const File& file) {
  const auto status = fs.status(file.fd());
  if (!status || status->kind != FileKind::regular) throw IoError(5);
}

// Opens the output, asking first when a file of its name is there; empty
// when the user would not have that file replaced. The temporary name is
// never opened for writing through what stands there: that may be a link
// to the source or to anybody's file.
std::optional<File> open_output(FileSystem& fs, PassHost& host, const std::string& output,
                                bool in_place, const FileStatus& source,
                                TemporaryOutput& temporary) {
  if (const int probe = fs.open_existing(output); probe >= 0) {
    File existing(fs, probe, output);
    // The source is locked by this pass already when it is also the
    // leftover's file.
    if (!same_file(source, fs.status(existing.fd()))) hold_lock(fs, existing);
    if (host.ask(std::string(kReplaceTitle), std::string(kReplaceText)) != Answer::yes) {
      existing.close();
      return std::nullopt;
    }
    if (!in_place) {
      require_regular(fs, existing);
      checked(fs, fs.truncate(existing.fd()), output);
      return existing;
    }
    // Only the name goes: a link's target and the other names of a
    // hard-linked file keep what they hold.
    checked(fs, fs.remove(output), output);
    existing.close();
  }
  if (in_place) {
    File created(fs, checked(fs, fs.create_new(output), output), output);
    temporary.created(output);
    hold_lock(fs, created);
    return created;
  }
  // Locked before it is truncated: another pass may be writing it.
  File created(fs, checked(fs, fs.open_or_create(output), output), output);
  require_regular(fs, created);
  hold_lock(fs, created);
  checked(fs, fs.truncate(created.fd()), output);
  return created;
}

// A file whose every name went while it was written (its folder removed,
// say) is no output: success would be reported over nothing.
void require_named(FileSystem& fs, const File& file) {
  const auto status = fs.status(file.fd());
  if (status && status->links == 0) throw IoError(2);
}

// The temporary file takes the source's owner and group where that is
// permitted (an ordinary user may change the group alone, and a refusal
// leaves the file the user's own), then its mode: a change of owner
// clears the set-id bits.
void take_ownership_and_mode(FileSystem& fs, const File& file, const FileStatus& source) {
  if (fs.set_owner(file.fd(), source.owner, source.group) < 0) {
    fs.set_owner(file.fd(), static_cast<uid_t>(-1), source.group);
  }
  checked(fs, fs.set_mode(file.fd(), source.mode), file.path());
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

  // A folder, FIFO or device is refused before it is opened. The source is
  // only read: its mode never changes, and a file the user may read but not
  // write is encoded all the same.
  const auto source_status = fs.status(source, true);
  if (source_status && source_status->kind != FileKind::regular) throw IoError(5);
  File input(fs, checked(fs, fs.open_for_reading(source), source), source);
  const auto opened = fs.status(input.fd());
  if (!opened || opened->kind != FileKind::regular) throw IoError(5);

  const std::int32_t blocks = block_count(opened->size);
  host.set_progress_minimum(0);
  host.set_progress_maximum(blocks + 1);

  // The same file under another path text is worked in place too, or
  // creating the output would truncate the source before it is read. A
  // link is replaced at the file it points to, and stays a link.
  const auto destination_status = fs.status(destination, true);
  const bool in_place = destination == source || same_file(*opened, destination_status);
  // Writing into a FIFO or a device would hang or go nowhere.
  if (!in_place && destination_status && destination_status->kind != FileKind::regular) {
    throw IoError(5);
  }
  std::string target = destination;
  if (in_place) {
    // In place the source is what gets replaced, so it is held as well.
    hold_lock(fs, input);
    const auto link = fs.status(destination, false);
    if (link && link->kind == FileKind::symlink) {
      if (auto resolved = fs.resolve(destination); !resolved.empty()) target = resolved;
    }
  }
  const std::string output = in_place ? target + std::string(kTemporarySuffix) : destination;

  TemporaryOutput temporary(fs);
  std::optional<File> out = open_output(fs, host, output, in_place, *opened, temporary);
  if (!out) {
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
    const bool first = blocks_done == 0;
    const double start = first ? clock() : 0;
    read = fs.read(input.fd(), buffer);
    if (read < 0) fail(fs, read, source);
    const std::span<std::byte> data(buffer.data(), static_cast<std::size_t>(read));
    key_stream.apply(data);
    const long written = fs.write(out->fd(), data);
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
    // On disk, owned and moded as the source before it takes the
    // destination's name; private until then.
    checked(fs, fs.sync(out->fd()), output);
    take_ownership_and_mode(fs, *out, *opened);
    require_named(fs, *out);
    checked(fs, fs.rename(output, target), target);
    temporary.placed();
    fs.sync_folder(folder_of(target));
    // Open until now, so that the replacement stays locked until it is
    // done; closed unchecked, since the file is synced already and stands
    // in the source's place: a close can tell nothing more of its bytes.
    out.reset();
  } else {
    require_named(fs, *out);
    out->close();
  }

  host.set_progress_position(host.progress_minimum());
  host.draw_text(10, 273, std::string(45, ' '));
  return true;
}

}  // namespace zelvo

// Wraps the real file system: logs every call, and fails or shortens the
// calls a test picks. The pass reads on a thread of its own, so calls are
// logged and faulted one at a time.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "paths/path_text.h"

namespace zelvo::testing {

class RecordingFileSystem : public FileSystem {
 public:
  // Called before each operation with its log line ("create /x", "write 5");
  // a value returned is the operation's result instead of the real call.
  std::function<std::optional<long>(const std::string& call)> fault;
  std::function<int(FileHandle fd, FileStatus& status)> status_override;
  // Called before each operation outside the lock, so that it may wait for
  // what another thread's calls do (a block written out of order).
  std::function<void(const std::string& call)> before;
  // When set, no read gives more bytes than this, as some file systems do.
  std::size_t read_cap = 0;
  // When set, every name is cut to this many bytes on its way to the real
  // file system, as some file systems cut them without a word; the log
  // keeps the names the pass gave.
  std::size_t name_cap = 0;
  std::vector<std::string> calls;
  int open_files = 0;

  FileHandle open_for_reading(const std::string& path) override {
    return track(run("open_read " + path, [&] { return real_.open_for_reading(cut(path)); }));
  }
  FileHandle open_existing(const std::string& path) override {
    return track(run("open " + path, [&] { return real_.open_existing(cut(path)); }));
  }
  FileHandle open_unfollowed(const std::string& path) override {
    return track(run("open_unfollowed " + path, [&] { return real_.open_unfollowed(cut(path)); }));
  }
  FileHandle create_new(const std::string& path, const FileStatus* readable_as) override {
    return track(
        run("create_new " + path, [&] { return real_.create_new(cut(path), readable_as); }));
  }
  int lock(FileHandle fd, LockMode mode) override {
    const char* kind = mode == LockMode::exclusive ? "lock " : "lock_shared ";
    return run(kind + std::to_string(fd), [&] { return real_.lock(fd, mode); });
  }
  long read(FileHandle fd, std::span<std::byte> data) override {
    const auto capped = read_cap ? data.first(std::min(data.size(), read_cap)) : data;
    return run("read " + std::to_string(fd), [&] { return real_.read(fd, capped); });
  }
  long write(FileHandle fd, std::span<const std::byte> data) override {
    return run("write " + std::to_string(fd), [&] { return real_.write(fd, data); });
  }
  // Logged as read and write: the fault tests name the operation, not how
  // the pass positions it (each says where, since two workers work at once).
  long read_at(FileHandle fd, std::span<std::byte> data, std::int64_t offset) override {
    const auto capped = read_cap ? data.first(std::min(data.size(), read_cap)) : data;
    return run("read " + std::to_string(fd) + " at " + std::to_string(offset),
               [&] { return real_.read_at(fd, capped, offset); });
  }
  long write_at(FileHandle fd, std::span<const std::byte> data, std::int64_t offset) override {
    return run("write " + std::to_string(fd) + " at " + std::to_string(offset),
               [&] { return real_.write_at(fd, data, offset); });
  }
  int reserve(FileHandle fd, std::int64_t size) override {
    return run("reserve " + std::to_string(fd), [&] { return real_.reserve(fd, size); });
  }
  int close(FileHandle fd) override {
    --open_files;  // a failed close still releases the descriptor (always on this thread)
    return run("close " + std::to_string(fd), [&] { return real_.close(fd); });
  }
  int sync(FileHandle fd) override {
    return run("sync " + std::to_string(fd), [&] { return real_.sync(fd); });
  }
  int start_writeback(FileHandle fd, std::int64_t offset, std::int64_t length) override {
    return run("start_writeback " + std::to_string(fd) + " at " + std::to_string(offset) + " for " +
                   std::to_string(length),
               [&] { return real_.start_writeback(fd, offset, length); });
  }
  int sync_folder(const std::string& folder) override {
    return run("sync_folder " + folder, [&] { return real_.sync_folder(cut(folder)); });
  }
  int remove(const std::string& path) override {
    return run("remove " + path, [&] { return real_.remove(cut(path)); });
  }
  int rename(const std::string& from, const std::string& to) override {
    return run("rename " + from + " " + to, [&] { return real_.rename(cut(from), cut(to)); });
  }
  int rename_new(const std::string& from, const std::string& to) override {
    return run("rename " + from + " " + to, [&] { return real_.rename_new(cut(from), cut(to)); });
  }
  using FileSystem::status;
  int status(const std::string& path, bool follow_links, FileStatus& status) override {
    return run("status " + path, [&] { return real_.status(cut(path), follow_links, status); });
  }
  int status(FileHandle fd, FileStatus& status) override {
    const std::unique_lock lock(mutex_);
    calls.push_back("status " + std::to_string(fd));
    if (status_override) return status_override(fd, status);
    return real_.status(fd, status);
  }
  int take_permissions(FileHandle fd, const FileStatus& model) override {
    return run("take_permissions " + std::to_string(fd),
               [&] { return real_.take_permissions(fd, model); });
  }
  bool renames_or_removes_open_files() const override {
    return !held_files_stay_in_place && real_.renames_or_removes_open_files();
  }
  // Stands for a system that cannot rename a file that is open (Windows).
  bool held_files_stay_in_place = false;
  std::string resolve(const std::string& path) override { return real_.resolve(cut(path)); }

  bool called(const std::string& prefix) const {
    for (const auto& call : calls) {
      if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

 private:
  template <typename Call>
  auto run(const std::string& line, Call call) -> decltype(call()) {
    if (before) before(line);
    {
      const std::lock_guard lock(mutex_);
      calls.push_back(line);
      if (fault) {
        if (auto result = fault(line)) return static_cast<decltype(call())>(*result);
      }
    }
    return call();
  }
  std::string cut(const std::string& path) const {
    if (name_cap == 0) return path;
    const std::size_t name_at = path.rfind(kSeparator) + 1;  // 0 without a folder
    return path.substr(0, std::min(path.size(), name_at + name_cap));
  }
  FileHandle track(FileHandle fd) {
    if (fd >= 0) ++open_files;
    return fd;
  }

  std::mutex mutex_;

  FileSystem& real_ = real_file_system();
};

}  // namespace zelvo::testing

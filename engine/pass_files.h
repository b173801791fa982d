// The files of one encoding pass: opened so that no other name, link or
// pass can make it write where it should not, and closed on every path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/io_error.h"
#include "engine/pass_host.h"
#include "engine/system/file_system.h"

namespace zelvo {

// Throws the IoError of a seam call's failed result, about the path.
[[noreturn]] void fail(FileSystem& fs, std::intptr_t result, const std::string& path,
                       IoStep step = IoStep::unknown);
// A seam call's result (a count, or an open's file) when it did not fail.
template <typename Result>
Result checked(FileSystem& fs, Result result, const std::string& path,
               IoStep step = IoStep::unknown) {
  if (result < 0) fail(fs, result, path, step);
  return result;
}

// An open file that is closed on every path; close() reports, the
// destructor (reached only when something already failed) does not.
class File {
 public:
  File(FileSystem& fs, FileHandle handle, std::string path)
      : fs_(&fs), handle_(handle), path_(std::move(path)) {}
  File(File&& other) noexcept
      : fs_(other.fs_), handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      release();
      fs_ = other.fs_;
      handle_ = std::exchange(other.handle_, -1);
      path_ = std::move(other.path_);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { release(); }
  FileHandle handle() const { return handle_; }
  const std::string& path() const { return path_; }
  void close() { checked(*fs_, fs_->close(std::exchange(handle_, -1)), path_); }

 private:
  void release() {
    if (handle_ >= 0) fs_->close(std::exchange(handle_, -1));
  }

  FileSystem* fs_;
  FileHandle handle_;
  std::string path_;
};

// Refuses a name that holds a NUL byte ("Invalid filename"), before any
// file is touched: the system would take the name as ending there, and so
// reach another file (the source itself, for its temporary name).
void check_name(const std::string& path, IoStep step);

// Opens the source for reading; a folder, FIFO or device is refused
// before it is opened (by what `looked_up` says of its name, when the
// caller has just looked). The source is only ever read: its mode never
// changes, and a file the user may read but not write is encoded too.
File open_source(FileSystem& fs, const std::string& path, FileStatus& status,
                 const FileStatus* looked_up = nullptr);

// A pass holds every file it reads with a shared lock and every file it
// writes or replaces with an exclusive one, for as long as it uses it, so
// that a second pass on the same file stops at once instead of reading a
// half-written file or writing through the first.
void hold_lock(FileSystem& fs, const File& file, LockMode mode);

// Where the output is written before it takes its place: the destination's
// name + `tag` + "zelvo", or, where that would pass the longest name a
// folder takes, a shorter name made from the whole one, so that it is
// still the same for the same destination and tag. A tag makes another
// name when the first is taken by a file the pass did not make.
std::string temporary_path(const std::string& destination, std::string_view tag = {});

// Where the output goes and how it takes its place. Every output is written
// under its temporary name and renamed over the destination when complete,
// so that no link planted at the destination is written through and no
// interrupted pass leaves a half-written file under the final name.
struct OutputPlan {
  std::string destination;           // the name that holds the output at the end
  bool in_place = false;             // the destination is the source
  bool destination_exists = false;   // as the plan found it: asked about before it is replaced
  bool destination_is_link = false;  // the link goes; what it points to is left alone
  bool never_replace = false;        // the rename takes the name only while it is free
  // In place, a file under the temporary name is asked about and replaced
  // on Yes (the window); else it is left alone and a free name is taken.
  bool leftover_asked_about = true;
};

// Works out the plan: the same file under another path text is worked in
// place too, or the pass would replace the source it reads. A link to the
// source is replaced at the file it points to. A file in place that the
// pass could not give back to its owner is refused.
OutputPlan plan_output(FileSystem& fs, const std::string& source, const FileStatus& opened,
                       const std::string& destination);

class Output {
 public:
  Output(FileSystem& fs, OutputPlan plan, const FileStatus& source);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // Opens the output, asking first about each file of its names that is
  // there; false when the user would not have one replaced, with every
  // file it opened closed again.
  bool open(PassHost& host);
  FileHandle handle() const { return file_->handle(); }
  const std::string& path() const { return file_->path(); }
  // The name of a file found under the temporary name and left alone;
  // empty when there was none or it was replaced.
  const std::string& leftover_kept() const { return leftover_kept_; }
  // Puts the complete output in its place and closes it; in place, the
  // source too (`source`, held until then).
  void finish(File& source);

 private:
  std::optional<File> probe(PassHost& host, bool& refused, int& error);
  std::optional<File> hold_leftover(FileStatus& status);
  bool remove_leftover(const FileStatus& asked_about);

  FileSystem& fs_;
  OutputPlan plan_;
  FileStatus source_;
  std::string temporary_;
  std::optional<File> file_;
  std::optional<File> replaced_;  // an existing destination that the rename replaces
  // A file no pass held under the temporary name, left alone but held by
  // this pass, so that a second pass to the same destination finds it in
  // use even though this one writes under a free name.
  std::optional<File> leftover_;
  std::optional<FileStatus> created_;  // the file this pass made under the temporary name
  std::string leftover_kept_;
  bool temporary_created_ = false;
};

}  // namespace zelvo

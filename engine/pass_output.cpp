#include "engine/pass_output.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>

#include "engine/io_error.h"
#include "engine/seam_failure.h"
#include "engine/system/names.h"
#include "engine/temporary_name.h"
#include "paths/path_text.h"

namespace zelvo {
namespace {

// A free name is found at once unless somebody takes every name guessed.
constexpr int kFreeNameTries = 16;

unsigned random_tag() {
  static std::random_device source;
  static std::mutex guard;
  const std::lock_guard lock(guard);
  return source();
}

bool same_file(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode && a.inode_high == b.inode_high;
}

bool same_file(const FileStatus& a, const std::optional<FileStatus>& b) {
  return b && same_file(a, *b);
}

void take_permissions(FileSystem& fs, const File& file, const FileStatus& model) {
  checked(fs, fs.take_permissions(file.handle(), model), file.path(), IoStep::replace);
}

}  // namespace

OutputPlan plan_output(FileSystem& fs, const std::string& source, const FileStatus& opened,
                       const std::string& destination) {
  // A name no folder takes is refused before anything is read, not after
  // the whole file is encoded.
  if (!name_fits(std::string_view(destination).substr(destination.rfind(kSeparator) + 1))) {
    fail(fs, -ENAMETOOLONG, destination, IoStep::create_output);
  }
  const auto link = fs.status(destination, false);
  const bool is_link = link && link->kind == FileKind::symlink;
  const auto status = is_link ? fs.status(destination, true) : link;
  const bool in_place = destination == source || same_file(opened, status);
  // In place a link is replaced at the file it points to, not as a link.
  OutputPlan plan{destination, in_place, status.has_value() || is_link, is_link && !in_place};
  if (plan.in_place) {
    if (is_link) {
      if (auto resolved = fs.resolve(destination); !resolved.empty()) plan.destination = resolved;
    }
    // The new file would be the user's own: another user's file is not
    // taken from its owner.
    if (!opened.owner_kept) {
      throw IoError(5).about(plan.destination, IoStep::not_owner);
    }
  } else if (status && status->kind != FileKind::regular) {
    // Writing into a FIFO or a device would hang or go nowhere.
    throw IoError(5).about(destination, IoStep::not_regular);
  }
  return plan;
}

Output::Output(FileSystem& fs, OutputPlan plan, const FileStatus& source)
    : fs_(fs),
      plan_(std::move(plan)),
      source_(source),
      temporary_(temporary_path(plan_.destination)) {}

Output::~Output() {
  // An output under its temporary name that did not take its place goes;
  // only the file this pass made, never one that took its name since (the
  // source itself, renamed there).
  if (temporary_created_) {
    file_.reset();
    FileStatus named;
    if (created_ && fs_.status(temporary_, false, named) == 0 && same_file(*created_, named)) {
      fs_.remove(temporary_);
    }
  }
}

// Opens the existing destination, to ask about it; one that another pass
// holds is refused at once, and so is one that may not be written, even
// by a user (root) whom its mode does not stop. Empty when it cannot be
// opened for writing, with `error` saying why.
std::optional<File> Output::probe(PassHost& host, bool& refused, int& error) {
  const std::string& path = plan_.destination;
  const FileHandle fd = fs_.open_existing(path);
  if (fd < 0) {
    error = static_cast<int>(fd);
    return std::nullopt;
  }
  File existing(fs_, fd, path);
  // Swapped for a FIFO or a device since the plan: refused, not asked about.
  const FileStatus status = status_of(fs_, existing, IoStep::create_output);
  if (status.kind != FileKind::regular) throw IoError(5).about(path, IoStep::not_regular);
  if (status.read_only) throw IoError(5).about(path, IoStep::create_output, EACCES);
  hold_lock(fs_, existing, LockMode::exclusive);
  refused = host.ask(std::string(kReplaceTitle), std::string(kReplaceText), path) != Answer::yes;
  return existing;
}

// What stands under the temporary name, looked at without following a
// link and without opening anything but a regular file: that file, held
// and locked, when no pass holds it; nothing when it is a link, a FIFO, a
// device, a file this pass holds already under another name (the source,
// the output it replaces), or cannot be read. A file that a pass holds
// there is another pass's output to the same destination: this one ends
// as in use, rather than race it to the name.
std::optional<File> Output::hold_leftover(FileStatus& status) {
  FileStatus named;
  if (fs_.status(temporary_, false, named) < 0 || named.kind != FileKind::regular ||
      same_file(source_, named) ||
      (replaced_ && same_file(status_of(fs_, *replaced_, IoStep::create_output), named))) {
    return std::nullopt;
  }
  const FileHandle fd = fs_.open_unfollowed(temporary_);
  if (fd == -EWOULDBLOCK) {
    throw IoError(kFileInUse).about(plan_.destination, IoStep::in_use, EWOULDBLOCK);
  }
  if (fd < 0) return std::nullopt;
  File leftover(fs_, fd, temporary_);
  // Swapped since it was looked at: left alone.
  if (fs_.status(fd, status) < 0 || status.kind != FileKind::regular || !same_file(named, status)) {
    return std::nullopt;
  }
  if (fs_.lock(fd, LockMode::exclusive) == -EWOULDBLOCK) {
    throw IoError(kFileInUse).about(plan_.destination, IoStep::in_use);
  }
  return leftover;
}

// Removes the name of the leftover that was asked about, if it still names
// that file (so never the source): false, with the name left alone, when
// something else stands there now.
bool Output::remove_leftover(const FileStatus& asked_about) {
  // Held until its name is gone, where the system lets a held file go.
  if (!fs_.renames_or_removes_open_files()) leftover_->close();
  FileStatus named;
  const bool same = fs_.status(temporary_, false, named) == 0 && same_file(asked_about, named);
  if (same) checked(fs_, fs_.remove(temporary_), temporary_, IoStep::create_output);
  if (leftover_->handle() >= 0) leftover_->close();
  leftover_.reset();
  return same;
}

bool Output::open(PassHost& host) {
  bool refused = false;
  if (!plan_.in_place && plan_.destination_is_link) {
    // Only the link is replaced: what it points to is not opened at all.
    refused = host.ask(std::string(kReplaceTitle), std::string(kReplaceText), plan_.destination) !=
              Answer::yes;
    if (refused) return false;
  } else if (!plan_.in_place && plan_.destination_exists) {
    // Kept open and held until the new file is renamed over it. A file
    // that may not be written is not replaced by another either, just as
    // it would not be written over.
    int error = 0;
    replaced_ = probe(host, refused, error);
    if (!replaced_ && error != -ENOENT) {
      fail(fs_, error, plan_.destination, IoStep::create_output);
    }
    if (refused) {
      replaced_->close();
      return false;
    }
  }
  // Private until it takes the place of a file whose mode it then gets; a
  // new file gets its source's permissions less the umask, as cp gives, so
  // that a private file does not give a readable output.
  const FileStatus* readable_as = plan_.in_place || replaced_ ? nullptr : &source_;
  FileHandle fd = fs_.create_new(temporary_, readable_as);
  FileStatus found;
  if (fd == -EEXIST) leftover_ = hold_leftover(found);
  if (leftover_ && plan_.in_place && plan_.leftover_asked_about && !found.read_only) {
    // In place a leftover of an earlier pass is asked about like any
    // existing output. It is never written: only its name goes, and the
    // file is created anew.
    refused =
        host.ask(std::string(kReplaceTitle), std::string(kReplaceText), temporary_) != Answer::yes;
    if (refused) {
      leftover_->close();
      return false;
    }
    if (remove_leftover(found)) fd = fs_.create_new(temporary_, readable_as);
  }
  // Any other file there keeps the name, and is neither asked about nor
  // removed: the output takes a free name of its own beside it.
  if (fd == -EEXIST) leftover_kept_ = temporary_;
  for (int tries = 0; fd == -EEXIST && tries < kFreeNameTries; ++tries) {
    char tag[10];
    std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(random_tag()));
    temporary_ = temporary_path(plan_.destination, tag);
    fd = fs_.create_new(temporary_, readable_as);
  }
  // Named by the destination: the temporary name is this program's affair.
  file_.emplace(fs_, checked(fs_, fd, plan_.destination, IoStep::create_output), plan_.destination);
  temporary_created_ = true;
  created_ = status_of(fs_, *file_, IoStep::create_output);
  hold_lock(fs_, *file_, LockMode::exclusive);
  return true;
}

void Output::finish(File& source) {
  if (plan_.in_place) {
    // The source is replaced: the output is on disk before it takes its
    // name.
    checked(fs_, fs_.sync(file_->handle()), plan_.destination, IoStep::write);
    take_permissions(fs_, *file_, source_);
  } else if (replaced_) {
    take_permissions(fs_, *file_, status_of(fs_, *replaced_, IoStep::replace));
  }
  // A new output, its source still there, is not waited for on the disk
  // (as cp does), so its close may still report a failed write.
  if (!plan_.in_place) file_->close();
  // The name may have been given to another file since the source was
  // opened and locked (another pass that renamed its output over it): that
  // one is not replaced by what was read from the old.
  if (plan_.in_place) {
    FileStatus named;
    const int found = fs_.status(plan_.destination, true, named);
    if (found == -ENOENT) {
      // The source was removed while it was read: the complete output is
      // all that is left of it, so it stays under its temporary name.
      temporary_created_ = false;
      throw IoError(2).about(plan_.destination, IoStep::source_gone).keeping(temporary_);
    }
    // Unknown, the file under the name is not replaced.
    if (found < 0) fail(fs_, found, plan_.destination, IoStep::recheck_source);
    if (!same_file(source_, named)) {
      throw IoError(kFileInUse).about(plan_.destination, IoStep::source_replaced);
    }
    // Nor is a source that grew or shrank while it was read (a writer that
    // takes no lock): what was encoded is no longer all of it.
    if (named.size != source_.size) {
      throw IoError(kFileInUse).about(plan_.destination, IoStep::source_changed);
    }
  }
  // Where a held file cannot be renamed over, the pass lets go of its
  // files only now, everything checked; the synced output has nothing left
  // to report.
  if (!fs_.renames_or_removes_open_files()) {
    file_.reset();
    replaced_.reset();
    if (plan_.in_place) source.close();
  }
  FileStatus named_after;
  const int renamed = plan_.never_replace ? fs_.rename_new(temporary_, plan_.destination)
                                          : fs_.rename(temporary_, plan_.destination);
  // A file whose every name went while it was written (its folder removed,
  // say) is no output: success would be reported over nothing.
  if (renamed == -ENOENT) throw IoError(2).about(plan_.destination, IoStep::gone);
  // In place a replacement that failed midway (Windows' may have moved the
  // source away already) leaves the complete output as all there is of
  // the file: it stays under its temporary name.
  if (renamed < 0 && plan_.in_place &&
      fs_.status(plan_.destination, false, named_after) == -ENOENT) {
    temporary_created_ = false;
    throw IoError(2).about(plan_.destination, IoStep::source_gone).keeping(temporary_);
  }
  checked(fs_, renamed, plan_.destination,
          plan_.never_replace ? IoStep::create_output : IoStep::replace);
  temporary_created_ = false;
  // In place the file stays open until now, so that the replacement is
  // held until it is done; the close is not checked, since the file is
  // synced and stands in its place already.
  const int synced = plan_.in_place ? fs_.sync_folder(folder_of(plan_.destination)) : 0;
  file_.reset();
  replaced_.reset();
  // The file is replaced, but the new name may not survive a crash.
  if (synced < 0) fail(fs_, synced, plan_.destination, IoStep::folder_sync);
}

}  // namespace zelvo

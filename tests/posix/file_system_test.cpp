// The POSIX side of the file-system seam against the answers of the system
// below it. This program's link routes the side's calls of the functions
// below through it (-Wl,--wrap), so that a test can make one fail as some
// file system would; every other call, and every call while nothing is
// planted, goes to the system as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <span>
#include <string>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/system/file_system.h"
#include "engine/system/posix/held_folder.h"
#include "tests/temp_dir.h"

namespace {

// The errno that each call fails with while a test plants it; plain values,
// since a close may still come once the program's objects are gone.
struct Failures {
  int renameat2 = 0;
  int fchmod = 0;
  int close = 0;
  int fsync_of_a_folder = 0;
};
Failures planted;
// The file that the last fsync was given.
struct stat last_synced {};

}  // namespace

extern "C" {

int __real_renameat2(int old_folder, const char* old_name, int new_folder, const char* new_name,
                     unsigned flags);
int __real_fchmod(int fd, mode_t mode);
int __real_close(int fd);
int __real_fsync(int fd);

int __wrap_renameat2(int old_folder, const char* old_name, int new_folder, const char* new_name,
                     unsigned flags) {
  if (planted.renameat2 != 0) {
    errno = planted.renameat2;
    return -1;
  }
  return __real_renameat2(old_folder, old_name, new_folder, new_name, flags);
}

int __wrap_fchmod(int fd, mode_t mode) {
  if (planted.fchmod != 0) {
    errno = planted.fchmod;
    return -1;
  }
  return __real_fchmod(fd, mode);
}

// Linux lets the descriptor go even when its close fails.
int __wrap_close(int fd) {
  const int closed = __real_close(fd);
  if (planted.close == 0) return closed;
  errno = planted.close;
  return -1;
}

int __wrap_fsync(int fd) {
  ::fstat(fd, &last_synced);
  if (planted.fsync_of_a_folder != 0 && S_ISDIR(last_synced.st_mode)) {
    errno = planted.fsync_of_a_folder;
    return -1;
  }
  return __real_fsync(fd);
}

}  // extern "C"

namespace zelvo {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

// Fails every call of one kind with `error` for as long as it lives.
class Planted {
 public:
  Planted(int& failure, int error) : failure_(failure) { failure_ = error; }
  Planted(const Planted&) = delete;
  Planted& operator=(const Planted&) = delete;
  ~Planted() { failure_ = 0; }

 private:
  int& failure_;
};

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

// Whether the last fsync went to the file that `path` names now.
bool synced_last(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_dev == last_synced.st_dev &&
         st.st_ino == last_synced.st_ino;
}

// What a pass in place over `source` fails with.
IoError in_place_failure(const std::string& source) {
  TraceHost host(nullptr, Answer::yes);
  try {
    sifrele(host, source, source, "k");
  } catch (const IoError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return IoError(0);
}

// The room is reserved, the size stays what was written: a pass that
// fails midway leaves no file longer than its data, and one that ends
// early no tail of zeros.
TEST(PosixFileSystem, AReservationKeepsTheSize) {
  testing::TempDir dir;
  FileSystem& files = real_file_system();
  const FileHandle fd = files.create_new(dir / "f", nullptr);
  ASSERT_GE(fd, 0);
  const std::int64_t room = 3 * kBlockSize;
  const int reserved = files.reserve(fd, room);
  EXPECT_TRUE(reserved == 0 || reserved == -EOPNOTSUPP) << reserved;
  FileStatus status;
  ASSERT_EQ(files.status(fd, status), 0);
  EXPECT_EQ(status.size, 0);
  const std::string data = "first bytes";
  ASSERT_EQ(files.write(fd, std::as_bytes(std::span(data))), static_cast<long>(data.size()));
  ASSERT_EQ(files.status(fd, status), 0);
  EXPECT_EQ(status.size, static_cast<std::int64_t>(data.size()));
  struct stat st {};
  ASSERT_EQ(::fstat(static_cast<int>(fd), &st), 0);
  if (reserved == 0) {
    EXPECT_GE(st.st_blocks * 512, room);
  }
  EXPECT_EQ(files.close(fd), 0);
  EXPECT_EQ(read_file(dir / "f"), data);
}

// A file system that does not know RENAME_NOREPLACE (EINVAL), or a kernel
// without renameat2 (ENOSYS): a hard link takes the free name, or fails on
// a taken one as the rename would, then the old name goes.
TEST(PosixFileSystem, WithoutRenameNoReplaceALinkTakesOnlyAFreeName) {
  for (const int unknown : {EINVAL, ENOSYS}) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::to_string(unknown) + (held ? ", in a held folder" : ""));
      testing::TempDir dir;
      const std::unique_ptr<FileSystem> in_folder =
          held ? file_system_in_folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY),
                                       dir.path().string())
               : nullptr;
      FileSystem& files = held ? *in_folder : real_file_system();
      write_file(dir / "new", "the output");
      write_file(dir / "taken", "somebody's");
      const Planted without_the_flag(planted.renameat2, unknown);

      EXPECT_EQ(files.rename_new(dir / "new", dir / "taken"), -EEXIST);
      EXPECT_EQ(read_file(dir / "taken"), "somebody's");
      EXPECT_EQ(read_file(dir / "new"), "the output");

      EXPECT_EQ(files.rename_new(dir / "new", dir / "free"), 0);
      EXPECT_EQ(read_file(dir / "free"), "the output");
      EXPECT_FALSE(fs::exists(dir / "new"));
      EXPECT_EQ(fs::hard_link_count(dir / "free"), 1u);
    }
  }
}

// A mode the file system refuses (EPERM, as some network and FAT mounts
// give) is reported: in place, the source then stays as it was.
TEST(PosixFileSystem, ARefusedModeIsReported) {
  testing::TempDir dir;
  write_file(dir / "model", "");
  fs::permissions(dir / "model", fs::perms{0640});
  struct stat st {};
  ASSERT_EQ(::stat((dir / "model").c_str(), &st), 0);
  FileSystem& files = real_file_system();
  const FileHandle fd = files.create_new(dir / "f", nullptr);
  ASSERT_GE(fd, 0);
  FileStatus model;
  model.permissions = st.st_mode & 07777;
  model.owner = st.st_uid;
  model.group = st.st_gid;
  {
    const Planted refused(planted.fchmod, EPERM);
    EXPECT_EQ(files.take_permissions(fd, model), -EPERM);
  }
  EXPECT_EQ(fs::status(dir / "f").permissions(), fs::perms{0600});
  EXPECT_EQ(files.take_permissions(fd, model), 0);
  EXPECT_EQ(fs::status(dir / "f").permissions(), fs::perms{0640});
  EXPECT_EQ(files.close(fd), 0);

  write_file(dir / "src", "plain");
  const Planted refused(planted.fchmod, EPERM);
  const IoError error = in_place_failure(dir / "src");
  EXPECT_EQ(error.step(), IoStep::replace);
  EXPECT_EQ(error.cause(), EPERM);
  EXPECT_EQ(read_file(dir / "src"), "plain");
  EXPECT_FALSE(fs::exists(dir / "srczelvo"));
}

// A close that fails (NFS tells a failed write so) is reported, and the
// descriptor is gone all the same; an interrupted one is no failure, since
// Linux has let the descriptor go, and it is never closed twice.
TEST(PosixFileSystem, AFailedCloseIsReportedAndAnInterruptedOneIsNot) {
  testing::TempDir dir;
  FileSystem& files = real_file_system();
  for (const int error : {EIO, ENOSPC, EINTR}) {
    SCOPED_TRACE(error);
    const FileHandle fd = files.create_new(dir / std::to_string(error), nullptr);
    ASSERT_GE(fd, 0);
    const Planted failing(planted.close, error);
    EXPECT_EQ(files.close(fd), error == EINTR ? 0 : -error);
    EXPECT_FALSE(is_open(static_cast<int>(fd)));
  }
}

// The folder's sync reports its failure, whether its open or its fsync
// fails; a held folder is synced through its descriptor, even once it has
// been renamed and its name given to another folder.
TEST(PosixFileSystem, AFolderSyncReportsItsFailureAndReachesTheHeldFolder) {
  testing::TempDir dir;
  fs::create_directories(dir / "tree/sub");
  fs::create_directories(dir / "other");
  FileSystem& files = real_file_system();
  EXPECT_EQ(files.sync_folder(dir / "tree"), 0);
  EXPECT_TRUE(synced_last(dir / "tree"));
  EXPECT_EQ(files.sync_folder(dir / "absent"), -ENOENT);
  {
    const Planted failing(planted.fsync_of_a_folder, EIO);
    EXPECT_EQ(files.sync_folder(dir / "tree"), -EIO);
  }

  const std::unique_ptr<FileSystem> held = file_system_in_folder(
      ::open((dir / "tree/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), dir / "tree/sub");
  fs::rename(dir / "tree/sub", dir / "tree/moved");
  fs::create_directory_symlink(dir / "other", dir / "tree/sub");
  EXPECT_EQ(held->sync_folder(dir / "tree/sub"), 0);
  EXPECT_TRUE(synced_last(dir / "tree/moved"));
  fs::remove(dir / "tree/sub");
  EXPECT_EQ(held->sync_folder(dir / "tree/sub"), 0);
  EXPECT_TRUE(synced_last(dir / "tree/moved"));
  {
    const Planted failing(planted.fsync_of_a_folder, EIO);
    EXPECT_EQ(held->sync_folder(dir / "tree/sub"), -EIO);
  }

  // In place the file is replaced, and the failed sync is told.
  write_file(dir / "src", "plain");
  const Planted failing(planted.fsync_of_a_folder, EIO);
  const IoError error = in_place_failure(dir / "src");
  EXPECT_EQ(error.step(), IoStep::folder_sync);
  EXPECT_EQ(error.cause(), EIO);
  EXPECT_EQ(read_file(dir / "src"), xor_reference("plain", "k"));
}

}  // namespace
}  // namespace zelvo

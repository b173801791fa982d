// Modes and owners: what the pass may and may not do to other people's
// files. The real cases run as an ordinary user, since root ignores
// permission bits.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_file.h"
#include "tests/posix/ordinary_user.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::as_ordinary_user;
using testing::kNobody;
using testing::read_file;
using testing::running_as_root;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

struct stat status_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// A folder the ordinary user owns, with files it owns unless told.
struct UserFolder {
  testing::TempDir dir{testing::TempDir::Reach::everyone};
  UserFolder() {
    if (running_as_root()) (void)!::chown(dir.path().c_str(), kNobody, kNobody);
  }
  std::string file(const std::string& name, const std::string& bytes, mode_t mode,
                   bool users_own = true) {
    const std::string path = dir / name;
    write_file(path, bytes);
    if (users_own && running_as_root()) (void)!::chown(path.c_str(), kNobody, kNobody);
    ::chmod(path.c_str(), mode);
    return path;
  }
};

// 0 when the pass returned `completed` (or failed with `code`, when given)
// without asking; a small number naming what went otherwise.
int pass_result(const std::string& source, const std::string& destination, int code = 0) {
  std::ostringstream trace;
  TraceHost host(&trace, Answer::yes);
  try {
    if (!sifrele(host, source, destination, "key")) return 10;
    if (code != 0) return 11;
  } catch (const IoError& error) {
    if (error.code() != code) return 12;
  }
  return trace.str().find("ask") == std::string::npos ? 0 : 13;
}

// Read-only by its mode, for every user: root, whom the mode does not
// stop, gets what an ordinary user gets. In place, a read-only leftover is
// left alone, as a user who cannot open it for writing leaves it.
TEST(PassPermissions, ReadOnlyDestinationGetsNoQuestionThenAccessDenied) {
  for (const bool ordinary : {true, false}) {
    SCOPED_TRACE(ordinary ? "an ordinary user" : "the suite's own user");
    UserFolder folder;
    const std::string source = folder.file("src", "abc", 0644);
    const std::string destination = folder.file("dst", "old", 0444);
    const std::string leftover = folder.file("srczelvo", "leftover", 0444);
    const auto check = [&] {
      if (const int refused = pass_result(source, destination, 5)) return refused;
      if (const int in_place = pass_result(source, source)) return 20 + in_place;
      return 0;
    };
    EXPECT_EQ(ordinary ? as_ordinary_user(check) : check(), 0);
    EXPECT_EQ(read_file(destination), "old");
    EXPECT_EQ(read_file(leftover), "leftover");
    EXPECT_EQ(read_file(source), xor_reference("abc", "key"));
  }
}

// Reading is all the pass needs of its source: another user's readable
// file is encoded to a new file, and no source ever changes its mode. In
// place it is refused before anything is written: the new file would be
// the user's own, taken from its owner.
TEST(PassPermissions, SourceTheUserMayReadButNotWriteIsEncodedAndKeepsItsMode) {
  UserFolder folder;
  const std::string data = testing::random_bytes(3 * kBlockSize);
  // Root's own file when the suite runs as root, else the user's read-only one.
  const std::string source = folder.file("src", data, 0444, !running_as_root());
  EXPECT_EQ(as_ordinary_user([&] { return pass_result(source, folder.dir / "out"); }), 0);
  EXPECT_EQ(read_file(folder.dir / "out"), xor_reference(data, "key"));
  EXPECT_EQ(read_file(source), data);
  EXPECT_EQ(status_of(source).st_mode & 07777, 0444u);

  if (!running_as_root()) GTEST_SKIP() << "another user's file needs a suite run as root";
  EXPECT_EQ(as_ordinary_user([&] { return pass_result(source, source, 5); }), 0);
  EXPECT_EQ(read_file(source), data);
  EXPECT_EQ(status_of(source).st_uid, 0u);
  EXPECT_EQ(status_of(source).st_mode & 07777, 0444u);
  EXPECT_FALSE(fs::exists(source + "zelvo"));
}

// A new output is no less private than its source: the source's
// permissions less the umask, as cp gives them.
TEST(PassPermissions, ANewOutputTakesItsSourcesModeLessTheUmask) {
  struct Case {
    mode_t source;
    mode_t umask;
    mode_t output;
  };
  const Case cases[] = {
      {0600, 022, 0600}, {0640, 022, 0640}, {0644, 022, 0644},
      {0755, 022, 0755}, {0644, 077, 0600}, {04755, 022, 0755},  // never a set-id bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " under " + std::to_string(c.umask));
    testing::TempDir dir;
    write_file(dir / "src", "private");
    ::chmod((dir / "src").c_str(), c.source);
    const mode_t saved = ::umask(c.umask);
    const int result = pass_result(dir / "src", dir / "src.zvx");
    ::umask(saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(status_of(dir / "src.zvx").st_mode & 07777, c.output);
  }
}

TEST(PassPermissions, InPlaceByAnOrdinaryUserKeepsTheModeWhenTheGroupCannotBeKept) {
  UserFolder folder;
  const std::string data = testing::random_bytes(kBlockSize + 9);
  const std::string source = folder.file("src", data, 0440);
  // A group the user is no member of: the new file cannot take it, and that
  // is no error. Only root can give the user's file such a group, so a
  // suite run by an ordinary user checks the mode alone (the refused change
  // of group is also met through the seam, below).
  if (running_as_root()) (void)!::chown(source.c_str(), kNobody, 0);
  EXPECT_EQ(as_ordinary_user([&] { return pass_result(source, source); }), 0);
  ::chmod(source.c_str(), 0640);  // let a non-root suite read it back
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  EXPECT_EQ(status_of(source).st_mode & 0777, 0640u);
  EXPECT_FALSE(fs::exists(source + "zelvo"));
}

TEST(PassPermissions, InPlaceAsRootTheFileKeepsItsOwnerGroupAndSetIdBits) {
  if (!running_as_root()) GTEST_SKIP() << "only root can give a file to another user";
  testing::TempDir dir;
  const std::string source = dir / "theirs";
  write_file(source, "their data");
  ASSERT_EQ(::chown(source.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(source.c_str(), 02750), 0);

  EXPECT_EQ(pass_result(source, source), 0);

  const struct stat st = status_of(source);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 02750u);
  EXPECT_EQ(read_file(source), xor_reference("their data", "key"));
}

// An ordinary user may not give a file away, but may give it a group of
// its own: a replacement then keeps the replaced file's group and mode.
TEST(PassPermissions, ARefusedChangeOfOwnerFallsBackToTheGroupAndIsNoError) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to make a user of two groups";
  testing::TempDir dir(testing::TempDir::Reach::everyone);
  ::chmod(dir.path().c_str(), 0777);
  const std::string model = dir / "theirs";
  write_file(model, "data");
  constexpr gid_t kSecondGroup = 4242;
  ASSERT_EQ(::chown(model.c_str(), 0, kSecondGroup), 0);
  ASSERT_EQ(::chmod(model.c_str(), 0664), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const gid_t groups[] = {kSecondGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(10);
    }
    FileSystem& files = real_file_system();
    const auto theirs = files.status(model, true);
    const FileHandle mine = files.create_new(dir / "mine", nullptr);
    if (!theirs || mine < 0) ::_exit(11);
    ::_exit(files.take_permissions(mine, *theirs) == 0 ? 0 : 12);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const struct stat st = status_of(dir / "mine");
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kSecondGroup);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

}  // namespace
}  // namespace zelvo

#include "engine/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace zelvo {
namespace {

TEST(IoError, MessagesByCode) {
  struct Case {
    int code;
    const char* message;
  };
  for (const Case& c :
       {Case{2, "File not found"}, Case{3, "Invalid filename"}, Case{4, "Too many open files"},
        Case{5, "File access denied"}, Case{100, "Read beyond end of file"}, Case{101, "Disk full"},
        Case{106, "Invalid numeric input"}, Case{kFileInUse, "I/O error 32"}}) {
    const IoError error(c.code);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
  }
}

// The whole map, the errnos whose numbers are also codes of the table
// included: each cause has a message of its own.
TEST(IoError, EveryErrnoGivesTheCodeAndMessageOfItsCause) {
  struct Case {
    int error_number;
    bool folder_missing;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {ENOENT, false, 2, "File not found"},
      {ENOENT, true, 3, "Invalid filename"},
      {ENOTDIR, false, 3, "Invalid filename"},
      {ENAMETOOLONG, false, 3, "Invalid filename"},
      {EMFILE, false, 4, "Too many open files"},
      {ENFILE, false, 4, "Too many open files"},
      {EACCES, false, 5, "File access denied"},
      {EPERM, false, 5, "File access denied"},
      {EROFS, false, 5, "File access denied"},
      {EISDIR, false, 5, "File access denied"},
      {ETXTBSY, false, 5, "File access denied"},
      {ENOSPC, false, 101, "Disk full"},
      {EDQUOT, false, 101, "Disk full"},
      {EFBIG, false, 101, "Disk full"},
      // Numbers that the table also uses, for other causes.
      {EIO, false, 5, "I/O error 5: Input/output error"},
      {ESRCH, false, 3, "I/O error 3: No such process"},
      {EINTR, false, 4, "I/O error 4: Interrupted system call"},
      {ENETDOWN, false, 100, "I/O error 100: Network is down"},
      {ENETUNREACH, false, 101, "I/O error 101: Network is unreachable"},
      {EPIPE, false, 32, "I/O error 32: Broken pipe"},
      {EEXIST, false, 17, "I/O error 17: File exists"},
      {EXDEV, false, 18, "I/O error 18: Invalid cross-device link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_number);
    const IoError error = IoError::from_errno(c.error_number, c.folder_missing);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(io_error_code(c.error_number, c.folder_missing), c.code);
  }
}

}  // namespace
}  // namespace zelvo

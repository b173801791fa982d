// POSIX's errno as the pass's messages show it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/io_error.h"

namespace zelvo {
namespace {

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
      // Causes the table does not name: their Windows codes, never a
      // number that the table gives another meaning.
      {EIO, false, 1117, "I/O error 1117: Input/output error"},
      {ESRCH, false, 31, "I/O error 31: No such process"},
      {EINTR, false, 995, "I/O error 995: Interrupted system call"},
      {ENETDOWN, false, 1231, "I/O error 1231: Network is down"},
      {ENETUNREACH, false, 1231, "I/O error 1231: Network is unreachable"},
      {EPIPE, false, 109, "I/O error 109: Broken pipe"},
      {EEXIST, false, 80, "I/O error 80: File exists"},
      {EXDEV, false, 17, "I/O error 17: Invalid cross-device link"},
      {ELOOP, false, 1921, "I/O error 1921: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_number);
    const IoError error = IoError::from_system_error(c.error_number, c.folder_missing);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(io_error_code(c.error_number, c.folder_missing), c.code);
  }
  // Whatever the errno, a number the table names means what the table says.
  for (int error_number = 1; error_number < 134; ++error_number) {
    const IoError error = IoError::from_system_error(error_number);
    if (io_error_message(error.code()).starts_with("I/O error")) {
      EXPECT_NE(error.code(), kFileInUse) << error_number;
    } else {
      EXPECT_STREQ(error.what(), io_error_message(error.code()).c_str()) << error_number;
    }
  }
}

}  // namespace
}  // namespace zelvo

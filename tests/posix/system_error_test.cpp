// POSIX's errno as the pass's messages show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>

#include "engine/io_error.h"

namespace zelvo {
namespace {

// The whole map, the errnos whose numbers are also codes of the table
// included: each cause has a message of its own. Every errno the map names
// is listed, with the Windows number of the same failure as a number; any
// other is a general failure, 31, in the system's words.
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
      {EINTR, false, 995, "I/O error 995: Interrupted system call"},
      {ENETDOWN, false, 1231, "I/O error 1231: Network is down"},
      {ENETUNREACH, false, 1231, "I/O error 1231: Network is unreachable"},
      {EHOSTUNREACH, false, 1231, "I/O error 1231: No route to host"},
      {EPIPE, false, 109, "I/O error 109: Broken pipe"},
      {EEXIST, false, 80, "I/O error 80: File exists"},
      {EXDEV, false, 17, "I/O error 17: Invalid cross-device link"},
      {ELOOP, false, 1921, "I/O error 1921: Too many levels of symbolic links"},
      {ENOTEMPTY, false, 145, "I/O error 145: Directory not empty"},
      {EINVAL, false, 87, "I/O error 87: Invalid argument"},
      {ENOMEM, false, 8, "I/O error 8: Cannot allocate memory"},
      {EBUSY, false, 170, "I/O error 170: Device or resource busy"},
      {EBADF, false, 6, "I/O error 6: Bad file descriptor"},
      {EMLINK, false, 1142, "I/O error 1142: Too many links"},
      {EOPNOTSUPP, false, 50, "I/O error 50: Operation not supported"},
      {ENOSYS, false, 120, "I/O error 120: Function not implemented"},
      {ENXIO, false, 55, "I/O error 55: No such device or address"},
      {ENODEV, false, 55, "I/O error 55: No such device"},
      {ETIMEDOUT, false, 1460, "I/O error 1460: Connection timed out"},
      {EOVERFLOW, false, 534, "I/O error 534: Value too large for defined data type"},
      {ECONNRESET, false, 64, "I/O error 64: Connection reset by peer"},
      {ESTALE, false, 64, "I/O error 64: Stale file handle"},
      {ESRCH, false, 31, "I/O error 31: No such process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_number);
    const IoError error = IoError::from_system_error(c.error_number, c.folder_missing);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(io_error_code(c.error_number, c.folder_missing), c.code);
  }
  // Whatever the errno: a code of the table comes only from the errnos
  // listed for it above, and an errno not listed is a general failure.
  for (int error_number = 1; error_number < 134; ++error_number) {
    for (const bool folder_missing : {false, true}) {
      SCOPED_TRACE(std::to_string(error_number) + (folder_missing ? ", its folder missing" : ""));
      const auto listed = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) {
        return c.error_number == error_number &&
               (c.error_number != ENOENT || c.folder_missing == folder_missing);
      });
      const int code = io_error_code(error_number, folder_missing);
      EXPECT_EQ(code, listed != std::end(cases) ? listed->code : 31);
      if (!io_error_message(code).starts_with("I/O error")) {
        EXPECT_NE(listed, std::end(cases));
        EXPECT_STREQ(IoError::from_system_error(error_number, folder_missing).what(),
                     io_error_message(code).c_str());
      }
      EXPECT_NE(code, kFileInUse);
    }
  }
}

}  // namespace
}  // namespace zelvo

#include "engine/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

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
        Case{106, "Invalid numeric input"}, Case{32, "I/O error 32"}}) {
    const IoError error(c.code);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
  }
}

TEST(IoError, CodesByErrno) {
  struct Case {
    int error_number;
    bool folder_missing;
    int code;
  };
  for (const Case& c :
       {Case{ENOENT, false, 2}, Case{ENOENT, true, 3}, Case{ENOTDIR, false, 3},
        Case{ENAMETOOLONG, false, 3}, Case{EMFILE, false, 4}, Case{ENFILE, false, 4},
        Case{EACCES, false, 5}, Case{EPERM, false, 5}, Case{EROFS, false, 5},
        Case{EISDIR, false, 5}, Case{ETXTBSY, false, 5}, Case{ENOSPC, false, 101},
        Case{EDQUOT, false, 101}, Case{EFBIG, false, 101}, Case{EIO, false, EIO}}) {
    SCOPED_TRACE(c.error_number);
    EXPECT_EQ(io_error_code(c.error_number, c.folder_missing), c.code);
  }
}

}  // namespace
}  // namespace zelvo

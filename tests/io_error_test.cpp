/*
 * Builds an IoError from each code in a table and checks that code() returns it unchanged and
 * what() gives the expected text.
 */
#include "engine/io_error.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo {
namespace {

TEST(IoError, MessagesByCode) {
  struct Case {
    int code;
    const char* message;
  };
  // The last row expects the number itself in the text, so it fails if kFileInUse stops being
  // reported as 32.
  for (const Case& c :
       {Case{2, "File not found"}, Case{3, "Invalid filename"}, Case{4, "Too many open files"},
        Case{5, "File access denied"}, Case{100, "Read beyond end of file"}, Case{101, "Disk full"},
        Case{106, "Invalid numeric input"}, Case{kFileInUse, "I/O error 32"}}) {
    const IoError error(c.code);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
  }
}

}  // namespace
}  // namespace zelvo

// The failures the system seams report, as negative numbers. Their names
// are the C library's portable ones (ENOENT, EEXIST, EWOULDBLOCK, ...),
// which each system's side maps its own codes to in one place; a code of
// the system that has no portable name is carried as it is, at
// kSystemCodeBase and above, so that its own number and words reach the
// user. A call that the system or the file system cannot do at all is
// EOPNOTSUPP, however the system says so (ENOSYS, ENOLCK, ...): each side
// folds its own variants into it where it translates the call's failure,
// so that shared code tests that one value.
#pragma once

#include <string>

namespace zelvo {

inline constexpr int kSystemCodeBase = 0x10000;

// The system's words for a failure of this vocabulary.
std::string system_error_words(int error);

// The Windows code of a failure, the vocabulary of the pass's messages:
// the system's own on Windows; on POSIX, the code of the same failure.
int windows_error_code(int error);

// The system's own code of a failure carried as it is; 0 for a portable one.
inline int system_code(int error) {
  return error >= kSystemCodeBase ? error - kSystemCodeBase : 0;
}

}  // namespace zelvo

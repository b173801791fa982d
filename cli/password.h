// The password: from the terminal, asked twice without echo, or from a
// file or descriptor for scripts; never from the command line, where every
// user could read it in the process list.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>

#include "cli/options.h"

namespace zelvo::cli {

// Why no password could be had, in words for the user.
class PasswordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives the password's Windows-1254 bytes.
std::string read_password(const Options& options, const std::atomic<bool>& interrupted);

}  // namespace zelvo::cli

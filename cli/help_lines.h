// The lines of the help that differ from one system to the other, in the
// user's language: what --password-fd takes, how help is asked for, and
// the exit status of a stopped run.
#pragma once

namespace zelvo::cli {

struct SystemHelp {
  const char* password_fd;  // the --password-fd line, or lines
  const char* help;         // the -h line
  const char* exit_status;  // the closing paragraph on exit statuses
};

SystemHelp system_help();

}  // namespace zelvo::cli

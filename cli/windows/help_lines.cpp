#include "cli/help_lines.h"

#include "cli/i18n.h"

namespace zelvo::cli {

// A parent passes a handle by its number (PowerShell, Python, a program
// of its own): cmd's "3<" reaches no program but cmd's own built-ins.
SystemHelp system_help() {
  return {
      _("      --password-fd=N    the first line read from handle N, inherited from\n"
        "                         the parent (0 is standard input)\n"),
      _("  -h, --help, /?         show this help\n"),
      _("Exit status: 0 when every file was done, 1 when a file failed or was\n"
        "skipped or -t found its password wrong, 2 for a usage error, 3 when -t\n"
        "could not tell, 3221225786 (0xC000013A, shown by cmd as -1073741510) when\n"
        "Ctrl-C, Ctrl-Break or closing the console stopped it; a file whose last\n"
        "block was written by then is done.\n"),
  };
}

}  // namespace zelvo::cli

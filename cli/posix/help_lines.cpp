/*
 * Supplies help text as translated strings, looked up at each call, so the locale and text domain
 * must be set before it.
 */
#include "cli/help_lines.h"

#include "cli/i18n.h"

namespace zelvo::cli {

// The strings fill SystemHelp by position: their order must match its fields.
SystemHelp system_help() {
  return {
      _("      --password-fd=N    the first line read from file descriptor N\n"),
      _("  -h, --help             show this help\n"),
      _("Exit status: 0 when every file was done, 1 when a file failed or was\n"
        "skipped or -t found its password wrong, 2 for a usage error, 3 when -t\n"
        "could not tell, 128 + N when signal N stopped it (130 for Ctrl-C); a file\n"
        "whose last block was written by then is done.\n"),
  };
}

}  // namespace zelvo::cli

#include "cli/help_lines.h"

#include "cli/i18n.h"

namespace zelvo::cli {

SystemHelp system_help() {
  return {
      _("      --password-fd=N    the first line read from file descriptor N\n"),
      _("  -h, --help             show this help\n"),
      _("Exit status: 0 when every file was done, 1 when a file failed or was\n"
        "skipped, 2 for a usage error, 128 + N when signal N stopped it (130 for\n"
        "Ctrl-C); a file whose last block was written by then is done.\n"),
  };
}

}  // namespace zelvo::cli

/*
 * Turns an IoError into one line for the user. The step picks the pattern, and the path and the
 * cause fill it; an error without a path is worded by its own what(). File names go through
 * printable before they reach a pattern, the kept file's among them.
 */
#include "cli/messages.h"

#include "cli/i18n.h"
#include "cli/printable.h"
#include "engine/system/system_error.h"

namespace zelvo::cli {

std::string reason(int error) {
  return system_error_words(error);  // the system's, in the user's language
}

std::string describe(const IoError& error) {
  if (error.path().empty()) return error.what();
  const std::string file = printable(error.path());
  // The pattern takes the file first and the cause second, so a translation must keep that order
  // or number its arguments. A cause of 0 means no system error to word, and the error's own text
  // stands in: otherwise the line would end in the words for error 0.
  const auto with_cause = [&](const char* pattern) {
    const std::string cause = error.cause() != 0 ? reason(error.cause()) : error.what();
    return format(pattern, file.c_str(), cause.c_str());
  };
  switch (error.step()) {
    case IoStep::open_source:
      return with_cause(_("cannot open %s: %s"));
    case IoStep::create_output:
      return with_cause(_("cannot create %s: %s"));
    case IoStep::read:
      return with_cause(_("cannot read %s: %s"));
    case IoStep::write:
      return with_cause(_("cannot write %s: %s"));
    case IoStep::replace:
      return with_cause(_("cannot replace %s: %s"));
    case IoStep::not_regular:
      return format(_("%s: not a regular file -- skipped"), file.c_str());
    case IoStep::in_use:
      return format(_("%s: in use by another pass -- unchanged"), file.c_str());
    case IoStep::not_owner:
      return format(_("%s: belongs to another user -- unchanged"), file.c_str());
    case IoStep::gone:
      return format(_("%s: removed while it was written"), file.c_str());
    case IoStep::source_gone:
      return format(_("%s: removed while it was encoded; the encoded file is kept as %s"),
                    file.c_str(), printable(error.kept()).c_str());
    case IoStep::folder_sync:
      return with_cause(_("%s is replaced, but its folder could not be synced: %s"));
    case IoStep::lock:
      return with_cause(_("cannot lock %s: %s"));
    case IoStep::held_by_other:
      return format(_("%s: in use by another program -- unchanged"), file.c_str());
    case IoStep::source_changed:
      return format(_("%s: changed size while it was read -- not encoded"), file.c_str());
    case IoStep::source_replaced:
      return format(_("%s: replaced by another file while it was read -- not encoded"),
                    file.c_str());
    case IoStep::recheck_source:
      return with_cause(_("cannot check %s again before replacing it: %s"));
    // With no default label a compiler can point out a step left without words here; this one
    // falls to the plain "file: cause" line below.
    case IoStep::unknown:
      break;
  }
  return with_cause("%s: %s");
}

}  // namespace zelvo::cli

// What the command line says of a failure: the file it is about and the
// system's reason, in the user's language, as other file tools say it.
#pragma once

#include <string>

#include "engine/io_error.h"

namespace zelvo::cli {

// "cannot create out/a.zvx: Permission denied", "a.txt: in use by another
// pass -- unchanged"...; the pass's own message when it names no file.
std::string describe(const IoError& error);

// The system's reason for a system error, in the user's language.
std::string reason(int error);

}  // namespace zelvo::cli

#include "cli/system_arguments.h"

namespace zelvo::cli {

// The shell has expanded the patterns, and a path is the system's bytes.
void take_system_paths(Options&) {}

}  // namespace zelvo::cli

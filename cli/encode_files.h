// The command line's job: every FILE through the pass, in order, each
// failure reported and the next file taken.
#pragma once

namespace zelvo::cli {

// Gives the exit status: 0 when every file was done, 1 when any failed or
// was skipped, 2 for a usage error, 128 + N when signal N stopped it.
int encode_files(int argc, char** argv);

}  // namespace zelvo::cli

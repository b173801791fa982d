// What the command line sets up about its process before anything else.
#pragma once

namespace zelvo::cli {

// The key kept out of dumps and other processes as far as the system
// allows, and the system's own settings for a run over many files.
void start_process();

}  // namespace zelvo::cli

#include "cli/process_start.h"

#include "engine/secrets.h"

namespace zelvo::cli {

// The console's code page is the user's and stays so: text for a console
// goes through its wide call (cli/text_output.h).
void start_process() {
  keep_memory_private();
}

}  // namespace zelvo::cli

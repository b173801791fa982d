#include "cli/process_start.h"

#include <windows.h>

#include "engine/secrets.h"

namespace zelvo::cli {

// Messages are UTF-8, as on every system: the console shows them so.
void start_process() {
  keep_memory_private();
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace zelvo::cli

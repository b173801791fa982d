// Stands for a virus scanner, the indexer or a sync client: opens the file
// it is given as soon as it may, letting others read and write it but not
// rename or remove it, says "held" on its standard output once it holds
// it, keeps it for the milliseconds given, and lets go.
//   hold_file PATH MILLISECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const DWORD hold_for = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
  for (;;) {
    const HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      std::puts("held");
      std::fflush(stdout);
      ::Sleep(hold_for);
      ::CloseHandle(file);
      return 0;
    }
    // Not there yet, or still its writer's alone.
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_SHARING_VIOLATION) return 1;
    ::Sleep(1);
  }
}

// Tells the console's output code page, for a test that looks whether a
// program run in the same console left it as it was.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("output code page %u\n", ::GetConsoleOutputCP());
  return 0;
}

// Stands for zelvo-encoder.exe in the installer's test: it is installed
// under that name, and when Explorer's verbs start it, it writes the
// arguments it was given, one a line in UTF-8, to the file that
// ZELVO_STAND_IN_RECORD names, and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const wchar_t* record = _wgetenv(L"ZELVO_STAND_IN_RECORD");
  if (record == nullptr) return 2;
  FILE* out = _wfopen(record, L"wb");
  if (out == nullptr) return 1;
  for (int i = 1; i < argc; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), size, nullptr, nullptr);
    std::fprintf(out, "%s\n", text.c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

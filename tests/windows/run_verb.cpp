// Starts the command of a shell verb as Explorer does when the user
// chooses it: reads the command under HKEY_CURRENT_USER\KEY\command,
// puts the file's path for "%1", starts it and waits for it, ending with
// its status. (Wine's HKEY_CLASSES_ROOT shows the machine's classes
// alone, not the user's, so ShellExecute cannot find a per-user verb
// there; this does the same lookup on the user's classes.)
//   run_verb KEY FILE
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring key = std::wstring(argv[1]) + L"\\command";
  wchar_t command[2048];
  DWORD size = sizeof command;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command,
                     &size) != ERROR_SUCCESS)
    return 3;
  std::wstring line = command;
  const std::wstring::size_type at = line.find(L"%1");
  if (at == std::wstring::npos) return 4;
  line.replace(at, 2, argv[2]);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process))
    return 5;
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

#include "cli/password_file.h"

#include <io.h>
#include <windows.h>

#include "engine/system/pass_interrupted.h"
#include "engine/system/windows/handles.h"
#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"

namespace zelvo::cli {

FileHandle open_password_file(const std::string& path, const std::atomic<bool>& interrupted) {
  if (interrupted.load()) throw PassInterrupted();
  const HANDLE file =
      ::CreateFileW(system_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  return file == INVALID_HANDLE_VALUE ? last_system_error() : reinterpret_cast<FileHandle>(file);
}

void close_password_file(FileHandle file) {
  ::CloseHandle(handle_of(file));
}

// A C runtime's descriptor, as a parent that set it up hands it over (0,
// 1 and 2 are the standard streams); else the number of a handle that the
// program inherited, as PowerShell, Python or any program that starts it
// passes one (cmd's "3<" reaches only cmd's own built-ins). A number that
// is neither fails at the read, "Invalid handle".
FileHandle descriptor_stream(int descriptor) {
  const intptr_t crt = ::_get_osfhandle(descriptor);
  if (crt != -1 && crt != -2) return static_cast<FileHandle>(crt);
  return static_cast<FileHandle>(descriptor);
}

}  // namespace zelvo::cli

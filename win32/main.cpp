// zelvo-encoder.exe: the window program, `zelvo-encoder [FILE]`.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "engine/system/private_memory.h"
#include "front/window_arguments.h"
#include "win32/encoder_window.h"
#include "win32/wide_text.h"

namespace {

// Help, version and a usage error go to the standard handle the program
// was given (a console, a pipe, a file); a program started from Explorer
// has none, and shows them in a box.
void tell(DWORD which, const std::string& text, UINT icon) {
  const HANDLE out = ::GetStdHandle(which);
  DWORD written = 0;
  if (out && out != INVALID_HANDLE_VALUE &&
      ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    return;
  }
  ::MessageBoxW(nullptr, zelvo::win32::wide(text).c_str(), L"zelvo-encoder", MB_OK | icon);
}

std::string program_path() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return zelvo::win32::narrow(path);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  zelvo::keep_memory_private();
  int count = 0;
  wchar_t** given = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; given && i < count; ++i) arguments.push_back(zelvo::win32::narrow(given[i]));
  ::LocalFree(given);

  const zelvo::WindowArguments read = zelvo::read_window_arguments(arguments);
  switch (read.action) {
    case zelvo::WindowArguments::Action::usage_error:
      tell(STD_ERROR_HANDLE, "zelvo-encoder: " + read.error + "\n" + zelvo::kWindowHelp,
           MB_ICONERROR);
      return zelvo::kUsageError;
    case zelvo::WindowArguments::Action::help:
      tell(STD_OUTPUT_HANDLE, zelvo::kWindowHelp, 0);
      return 0;
    case zelvo::WindowArguments::Action::version:
      tell(STD_OUTPUT_HANDLE, zelvo::window_version(ZELVO_VERSION), 0);
      return 0;
    case zelvo::WindowArguments::Action::open_window:
      break;
  }

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_PAGESCROLLER_CLASS |
                                                     ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  zelvo::win32::EncoderWindow window(instance, program_path());
  window.show(show);
  // `zelvo-encoder FILE`: Explorer's "Open with" and a shell verb give it.
  window.model().files_given(read.files);
  return window.run_events();
}

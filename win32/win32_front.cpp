// What the window model asks of the Win32 window: drawing its view, the
// boxes' texts, the open-file dialog, the message boxes, and the pass run
// while the window paints and takes no input.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include "engine/secrets.h"
#include "front/file_dialog_place.h"
#include "front/pass_relay.h"
#include "win32/encoder_window.h"
#include "win32/wide_text.h"

namespace zelvo::win32 {
namespace {

bool is_input(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_CONTEXTMENU;
}

// The dialog opens centred across the window's screen, a third of the free
// height above it.
UINT_PTR CALLBACK place_dialog(HWND inner, UINT message, WPARAM, LPARAM l) {
  if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(l)->code != CDN_INITDONE) return 0;
  const HWND dialog = ::GetParent(inner);
  RECT outer;
  ::GetWindowRect(dialog, &outer);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ::GetMonitorInfoW(::MonitorFromWindow(::GetWindow(dialog, GW_OWNER), MONITOR_DEFAULTTONEAREST),
                    &screen);
  const RECT& free = screen.rcWork;
  const Point at =
      file_dialog_place({free.left, free.top, free.right - free.left, free.bottom - free.top},
                        outer.right - outer.left, outer.bottom - outer.top);
  ::SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

// The box's whole text; a password's copy is the caller's to wipe.
std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)), L'\0');
  ::GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
  return text;
}

}  // namespace

void EncoderWindow::put_text(HWND box, const PutText& text, std::uint64_t& last_put) {
  if (text.put == last_put) return;
  last_put = text.put;
  ::SetWindowTextW(box, wide(text.text).c_str());
  ::SendMessageW(box, EM_SETSEL, 0, 0);  // the caret at the start: the head shows
  ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void EncoderWindow::set_count(HWND label, const std::string& text) {
  const std::wstring shown = wide(text);
  if (window_text(label) == shown) return;
  ::SetWindowTextW(label, shown.c_str());
  // Fitted to its text, so that a count of several digits is not cut.
  const HDC dc = ::GetDC(label);
  const HGDIOBJ old = ::SelectObject(dc, window_font_);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  RECT at;
  ::GetClientRect(label, &at);
  ::SetWindowPos(label, nullptr, 0, 0, size.cx, at.bottom, SWP_NOMOVE | SWP_NOZORDER);
  ::InvalidateRect(::GetParent(label), nullptr, TRUE);
}

void EncoderWindow::draw(const View& view) {
  put_text(control("Edit1"), view.source, source_put_);
  put_text(control("Edit2"), view.destination, destination_put_);
  ::EnableWindow(control("Edit2"), view.destination_enabled);
  const std::wstring caption = wide(view.action_caption);
  if (window_text(control("BitBtn1")) != caption) {
    ::SetWindowTextW(control("BitBtn1"), caption.c_str());
  }
  put_text(control("Edit9"), view.old_characters, old_put_);
  put_text(control("Edit10"), view.new_characters, new_put_);
  set_count(control("Label14"), view.old_count);
  set_count(control("Label15"), view.new_count);

  const HWND bar = control("ProgressBar1");
  if (::SendMessageW(bar, PBM_GETRANGE, TRUE, 0) != view.bar_minimum ||
      ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0) != view.bar_maximum) {
    ::SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(view.bar_minimum),
                   static_cast<LPARAM>(view.bar_maximum));
  }
  if (::SendMessageW(bar, PBM_GETPOS, 0, 0) != view.bar_position) {
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(view.bar_position), 0);
  }
  draw_status(view);
}

// Drawn straight onto the client area, as the pass asks: the window's font
// and text colour on the window's colour, kept by nothing, so that a
// repaint of that part takes it away.
void EncoderWindow::draw_status(const View& view) {
  const HDC dc = ::GetDC(window_);
  const HGDIOBJ old = ::SelectObject(dc, window_font_);
  if (status_drawn_.right > status_drawn_.left) {
    ::FillRect(dc, &status_drawn_, ::GetSysColorBrush(COLOR_ACTIVEBORDER));
    status_drawn_ = {};
  }
  if (view.status_shown) {
    const std::wstring text = wide(view.status_text);
    const int x = scaled(view.status_x);
    const int y = scaled(view.status_y);
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ::GetSysColor(COLOR_ACTIVEBORDER));
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    status_drawn_ = {x, y, x + size.cx, y + size.cy};
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(window_, dc);
}

std::string EncoderWindow::text(Box box) {
  static constexpr std::string_view kBoxes[] = {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6",
                                                "Edit7", "Edit8", "Edit9", "Edit10"};
  std::wstring typed = window_text(control(kBoxes[static_cast<int>(box)]));
  std::string text = narrow(typed);
  wipe_bytes(typed.data(), typed.size() * sizeof(wchar_t));
  return text;
}

std::optional<std::string> EncoderWindow::choose_file(const FileChoice& choice) {
  std::wstring name = wide(choice.initial);
  name.resize(32768, L'\0');  // room for the longest path
  const std::wstring title = wide(choice.title);
  std::wstring filter = wide(choice.filter_name);
  filter += L'\0';
  filter += wide(choice.filter_pattern);
  filter += L'\0';
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                 OFN_NOCHANGEDIR | OFN_LONGNAMES;
  dialog.lpfnHook = place_dialog;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  name.resize(name.find(L'\0'));
  return narrow(name);  // the name's own UTF-16, carried as it is
}

void EncoderWindow::message(const std::string& title, const std::string& text) {
  ::MessageBoxW(window_, wide(text).c_str(), wide(title).c_str(), MB_OK);
}

void EncoderWindow::error_box(const std::string& title, const std::string& text) {
  ::MessageBoxW(window_, wide(text).c_str(), wide(title).c_str(), MB_OK | MB_ICONERROR);
}

Answer EncoderWindow::ask(const std::string& title, const std::string& text) {
  switch (::MessageBoxW(window_, wide(text).c_str(), wide(title).c_str(),
                        MB_YESNOCANCEL | MB_DEFBUTTON1)) {
    case IDYES:
      return Answer::yes;
    case IDNO:
      return Answer::no;
    default:
      return Answer::cancel;  // closing the box counts as Cancel
  }
}

void EncoderWindow::cancel_question() {
  // The question is the message box that this window owns.
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND box, LPARAM owner) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(box, name, 16);
        if (std::wstring_view(name) == L"#32770" &&
            ::GetWindow(box, GW_OWNER) == reinterpret_cast<HWND>(owner)) {
          ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(window_));
}

void EncoderWindow::run(PassRelay& relay) {
  relay_ = &relay;
  pass_ended_ = false;
  busy_ = true;
  ::SetTimer(window_, kPaintTimer, PassRelay::kPaintIntervalMs, nullptr);
  const HWND window = window_;
  // A late wake, after the pass has ended, finds no relay and does nothing.
  relay.start([window] { ::PostMessageW(window, kServe, 0, 0); });
  serve_until_ended();
  ::KillTimer(window_, kPaintTimer);
  // What was typed or clicked during the pass is dropped with it.
  MSG dropped;
  while (::PeekMessageW(&dropped, window_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (::PeekMessageW(&dropped, window_, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  relay_ = nullptr;
  busy_ = false;
  if (quit_pending_) ::PostQuitMessage(quit_status_);
}

void EncoderWindow::serve_until_ended() {
  MSG message;
  while (!pass_ended_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {  // an end asked meanwhile waits for the pass
      quit_pending_ = true;
      quit_status_ = static_cast<int>(message.wParam);
      continue;
    }
    if (is_input(message.message) &&
        (message.hwnd == window_ || ::IsChild(window_, message.hwnd))) {
      continue;  // the window paints but takes no input
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

int EncoderWindow::run_events() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (keyboard_rule(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void EncoderWindow::quit(int status) {
  quit_pending_ = true;
  quit_status_ = status;
  ::PostQuitMessage(status);
}

void EncoderWindow::raise() {
  if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
  ::ShowWindow(window_, SW_SHOW);
  ::SetForegroundWindow(window_);
}

}  // namespace zelvo::win32

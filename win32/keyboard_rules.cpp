// The keys as the window takes them: Tab through the tab order with the
// box entered selected whole (but Edit3), Enter pressing a focused push
// button, a key press in a character box counted before the box takes it,
// the password boxes taking only what the Turkish code page carries.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "engine/secrets.h"
#include "front/code_page_check.h"
#include "win32/encoder_window.h"
#include "win32/wide_text.h"

namespace zelvo::win32 {
namespace {

using K = ControlKind;

bool takes_focus(K kind) {
  return kind == K::edit || kind == K::password_edit || kind == K::button ||
         kind == K::image_button || kind == K::check_box || kind == K::notebook;
}

// The tab orders from the window down to the control: a group box's
// controls after the group's place on its page, a scroller's box at the
// scroller's.
std::vector<int> tab_path(const Control& control) {
  std::vector<int> path{control.tab_order};
  for (std::string_view parent = control.parent; !parent.empty() && parent != "page";) {
    const Control& up = zelvo::control(parent);
    path.insert(path.begin(), up.tab_order);
    parent = up.parent;
  }
  return path;
}

bool fits(std::wstring_view typed) {
  std::string utf8 = narrow(typed);
  const bool fitting = fits_password_box(utf8);
  wipe(utf8);
  return fitting;
}

}  // namespace

std::vector<HWND> EncoderWindow::tab_stops() const {
  const std::span<const Control> all = layout();
  const auto shown =
      static_cast<int>(::SendMessageW(control("TabbedNotebook1"), TCM_GETCURSEL, 0, 0));
  std::vector<const Control*> on_window;
  std::vector<const Control*> on_page;
  for (const Control& c : all) {
    if (!takes_focus(c.kind)) continue;
    if (c.page < 0) on_window.push_back(&c);
    if (c.page == shown) on_page.push_back(&c);
  }
  std::stable_sort(on_window.begin(), on_window.end(),
                   [](const Control* a, const Control* b) { return a->tab_order < b->tab_order; });
  std::stable_sort(on_page.begin(), on_page.end(),
                   [](const Control* a, const Control* b) { return tab_path(*a) < tab_path(*b); });
  std::vector<HWND> stops;
  for (const Control* c : on_window) {
    stops.push_back(control(c->id));
    // The page shown comes after the notebook's tab row.
    if (c->kind == K::notebook) {
      for (const Control* inner : on_page) stops.push_back(control(inner->id));
    }
  }
  std::erase_if(stops,
                [](HWND stop) { return !::IsWindowVisible(stop) || !::IsWindowEnabled(stop); });
  return stops;
}

bool EncoderWindow::keyboard_rule(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) return false;
  const bool control_held = ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
  if (message.wParam == VK_TAB && !control_held) {
    const std::vector<HWND> stops = tab_stops();
    if (stops.empty()) return true;
    const HWND focus = message.hwnd;  // where the focus is when the key comes
    const auto at = std::find(stops.begin(), stops.end(), focus);
    const bool back = ::GetKeyState(VK_SHIFT) < 0;
    std::size_t next = 0;
    if (at == stops.end()) {
      next = back ? stops.size() - 1 : 0;
    } else {
      const auto here = static_cast<std::size_t>(at - stops.begin());
      next = back ? (here + stops.size() - 1) % stops.size() : (here + 1) % stops.size();
    }
    const HWND to = stops[next];
    ::SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    ::SetFocus(to);
    // Entered from the keyboard, a box selects its whole text; the first
    // password box does not.
    const std::string_view id = id_of(to);
    if (is_box_kind(zelvo::control(id).kind) && id != "Edit3") {
      ::SendMessageW(to, EM_SETSEL, 0, -1);
    }
    return true;
  }
  if (message.wParam == VK_RETURN && !control_held) {
    const std::string_view id = id_of(message.hwnd);
    if (!id.empty()) {
      const K kind = zelvo::control(id).kind;
      if (kind == K::button || kind == K::image_button) {
        ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        return true;
      }
    }
  }
  return false;
}

bool EncoderWindow::is_box_kind(ControlKind kind) {
  return kind == K::edit || kind == K::password_edit;
}

LRESULT CALLBACK EncoderWindow::box_proc(HWND box, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                         DWORD_PTR self) {
  return reinterpret_cast<EncoderWindow*>(self)->on_box_message(box, message, w, l);
}

LRESULT EncoderWindow::on_box_message(HWND box, UINT message, WPARAM w, LPARAM l) {
  const std::string_view id = id_of(box);
  if (id.empty()) return ::DefSubclassProc(box, message, w, l);
  const K kind = zelvo::control(id).kind;
  if (kind == K::page_scroller) {
    switch (message) {
      case WM_COMMAND:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
        return ::SendMessageW(window_, message, w, l);  // its box's, for the window
      default:
        return ::DefSubclassProc(box, message, w, l);
    }
  }
  if (message == WM_CHAR) {
    if (id == "Edit9") model_.character_typed(Box::old_characters);
    if (id == "Edit10") model_.character_typed(Box::new_characters);
    if (kind == K::password_edit && w >= L' ') {
      const wchar_t typed = static_cast<wchar_t>(w);
      if (!fits(std::wstring_view(&typed, 1))) {
        ::MessageBeep(MB_OK);
        return 0;
      }
    }
  }
  if (message == WM_PASTE && kind == K::password_edit) {
    bool fitting = true;
    if (::OpenClipboard(window_)) {
      if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
          fitting = fits(text);
          ::GlobalUnlock(data);
        }
      }
      ::CloseClipboard();
    }
    if (!fitting) {
      ::MessageBeep(MB_OK);
      return 0;
    }
  }
  if (message == WM_SETCURSOR && id == "Edit1") {
    ::SetCursor(::LoadCursorW(nullptr, IDC_NO));  // nothing may be dropped on it
    return TRUE;
  }
  return ::DefSubclassProc(box, message, w, l);
}

}  // namespace zelvo::win32

/*
 * Builds the main window from the shared layout table and turns its messages into calls on the
 * model. The constructor makes the window, then the fonts, then the controls, then places them, as
 * each step uses handles of the one before. The handles are kept in the table's order, so a
 * handle's index leads back to its row and id, by which events and colours are decided. Messages
 * from controls on a page reach the page first, which sends them on to the window. While a pass
 * runs, serve messages and a paint timer go to the relay, and closing asks for a stop instead of
 * ending the program.
 */
#include "win32/encoder_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>

#include "engine/system/window_stop.h"
#include "front/code_page_check.h"
#include "win32/wide_text.h"

namespace zelvo::win32 {
namespace {

using K = ControlKind;

constexpr wchar_t kPageClass[] = L"TTabPage";
// Without a sizing border or a maximise box, as the controls have fixed places and do not follow
// the window's size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Lets Tab go down into child windows; the pages and the page scrollers carry it too, so that a
// box nested in them can be reached.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// The client area: the laid-out 474 wide, and high enough (as on Linux)
// that the status line at y 273 and the progress bar at y 290 show whole.
constexpr int kClientWidth = 474;
constexpr int kClientHeight = 306;
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kNavy = RGB(0, 0, 128);

bool is_box(K kind) {
  return kind == K::edit || kind == K::password_edit;
}

// Painting follows creation: the first made of siblings lies on top. So
// what lies over others comes first (the pages over the notebook, the page
// scrollers over the silver strip), and the group boxes, under all their
// controls, last.
int creation_rank(const Control& control) {
  if (control.kind == K::group_box) return 2;
  if (control.kind == K::label || control.kind == K::progress_bar) return 1;
  return 0;
}

// A window for the whole of the call, made by the first.
void register_classes(HINSTANCE instance, WNDPROC window_proc, WNDPROC page_proc) {
  WNDCLASSEXW window{};
  window.cbSize = sizeof window;
  window.lpfnWndProc = window_proc;
  window.hInstance = instance;
  window.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXICON),
                                                 ::GetSystemMetrics(SM_CYICON), 0));
  window.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), 0));
  window.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // The colour of an active window's border.
  window.hbrBackground = ::GetSysColorBrush(COLOR_ACTIVEBORDER);
  window.lpszClassName = kWindowClass;
  ::RegisterClassExW(&window);

  WNDCLASSEXW page{};
  page.cbSize = sizeof page;
  page.lpfnWndProc = page_proc;
  page.hInstance = instance;
  page.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // No background brush is set: page_proc paints the background itself.
  page.lpszClassName = kPageClass;
  ::RegisterClassExW(&page);
}

}  // namespace

EncoderWindow::EncoderWindow(HINSTANCE instance, const std::string& program_path)
    : instance_(instance), controls_(layout().size()), model_(*this, program_path) {
  register_classes(instance, window_proc, page_proc);
  silver_ = ::CreateSolidBrush(kSilver);
  // A first guess, as there is no window to ask yet. It gives the outer size; the window's own dpi
  // replaces it before fonts and controls are scaled.
  dpi_ = ::GetDpiForSystem();
  RECT outer{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
  ::AdjustWindowRectExForDpi(&outer, kStyle, FALSE, kExStyle, dpi_);
  // The rectangle grew outwards from the client area, so left and top may be negative and the
  // differences give the whole size. The last argument carries this object to window_proc, which
  // gets messages before this call returns.
  window_ =
      ::CreateWindowExW(kExStyle, kWindowClass, wide(kWindowCaption).c_str(), kStyle,
                        scaled(kWindowPlace.x), scaled(kWindowPlace.y), outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, instance, this);
  dpi_ = ::GetDpiForWindow(window_);
  make_fonts();
  create_controls();
  place_controls();
  ::DragAcceptFiles(window_, TRUE);
}

// The window goes first, because its controls use the fonts and the brush until they are
// destroyed.
EncoderWindow::~EncoderWindow() {
  if (window_) ::DestroyWindow(window_);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(window_font_), static_cast<HGDIOBJ>(password_font_),
                         static_cast<HGDIOBJ>(fixed_font_), static_cast<HGDIOBJ>(silver_)}) {
    if (object) ::DeleteObject(object);
  }
  if (key_image_) ::DestroyIcon(key_image_);
}

void EncoderWindow::make_fonts() {
  const auto font = [this](const wchar_t* face, int height, int weight, BYTE charset) {
    // A negative height asks for that character height; a positive one would count the cell with
    // its leading and give smaller letters.
    return ::CreateFontW(-scaled(height), 0, 0, 0, weight, FALSE, FALSE, FALSE, charset,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face);
  };
  for (HFONT* old : {&window_font_, &password_font_, &fixed_font_}) {
    // After a change of dpi the members are null here: on_message keeps the old fonts until the
    // controls have let go of them.
    if (*old) ::DeleteObject(*old);
  }
  window_font_ = font(L"MS Sans Serif", 11, FW_NORMAL, DEFAULT_CHARSET);
  password_font_ = font(L"MS Serif", 8, FW_BOLD, ANSI_CHARSET);
  fixed_font_ = font(L"Fixedsys", 11, FW_NORMAL, ANSI_CHARSET);
}

// A group box is never the parent window: what the table puts inside one becomes the child of the
// page, beside the box. So a control with any parent other than a page scroller needs a valid page
// number, and the pages and scrollers must exist before it.
HWND EncoderWindow::win32_parent(const Control& control) const {
  if (control.parent.empty()) return window_;
  if (control.parent.starts_with("PageScroller")) return this->control(control.parent);
  return pages_[static_cast<std::size_t>(control.page)];
}

// The table counts a grouped control's place from its group box, but its parent window is the
// page, so the group's corner is added. With a group at (8, 20), a control at (10, 15) goes to
// (18, 35).
Rect EncoderWindow::place_in_parent(const Control& control) {
  Rect at = control.at;
  if (control.parent.starts_with("GroupBox")) {
    const Rect group = zelvo::control(control.parent).at;
    at.x += group.x;
    at.y += group.y;
  }
  return at;
}

// Makes the pages first, since win32_parent hands out their handles. Everything starts with no
// size; place_controls gives the sizes, now and after a change of dpi.
void EncoderWindow::create_controls() {
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    pages_[page] = ::CreateWindowExW(
        WS_EX_CONTROLPARENT, kPageClass, nullptr,
        // Not clipping its children: a group box leaves its inside to the page.
        WS_CHILD | WS_CLIPSIBLINGS | (static_cast<int>(page) == kStartPage ? WS_VISIBLE : 0), 0, 0,
        0, 0, window_, nullptr, instance_, this);
  }
  const std::span<const Control> all = layout();
  // Indices are sorted, not rows, so that a control's handle still lands at its row's index
  // whatever the order of creation.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // What lies in a page scroller after the scroller itself.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto key = [&](const Control& c) {
      // The scroller test weighs more than the rank: a box in a scroller has (1, 0) and comes
      // after a group box with (0, 2). Controls with equal keys keep the table's order, and with
      // it the order in which Tab visits them.
      return std::pair(c.parent.starts_with("PageScroller") ? 1 : 0, creation_rank(c));
    };
    return key(all[a]) < key(all[b]);
  });
  for (const std::size_t index : order) create_control(index);

  const HWND notebook = control("TabbedNotebook1");
  for (std::size_t page = 0; page < std::size(kPages); ++page) {
    std::wstring caption = wide(kPages[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    ::SendMessageW(notebook, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  // Without the page-change event: the action button keeps "Sifrele".
  ::SendMessageW(notebook, TCM_SETCURSEL, kStartPage, 0);

  tool_tip_ =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  // Room for the most there can be, so that adding a text never moves the earlier ones, whose data
  // has been given to the tool tip.
  tool_tip_texts_.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].tool_tip.empty()) continue;
    tool_tip_texts_.push_back(wide(all[i].tool_tip));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by its window handle, and the tool tip watches that control's mouse
    // messages itself, so none need to be relayed.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[i]);
    tool.lpszText = tool_tip_texts_.back().data();
    ::SendMessageW(tool_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void EncoderWindow::create_control(std::size_t index) {
  const Control& c = layout()[index];
  const wchar_t* window_class = WC_STATICW;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD ex_style = 0;
  switch (c.kind) {
    case K::label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case K::edit:
    case K::password_edit:
      window_class = WC_EDITW;
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      if (c.kind == K::password_edit) style |= ES_PASSWORD;
      if (c.id == "Edit1") style |= ES_READONLY;
      ex_style = WS_EX_CLIENTEDGE;
      break;
    case K::button:
    case K::image_button:
      window_class = WC_BUTTONW;
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
    case K::check_box:
      window_class = WC_BUTTONW;
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case K::group_box:
      window_class = WC_BUTTONW;
      style |= BS_GROUPBOX;
      break;
    case K::notebook:
      window_class = WC_TABCONTROLW;
      style |= WS_TABSTOP;
      break;
    case K::page_scroller:
      window_class = WC_PAGESCROLLERW;
      style |= PGS_HORZ;  // scrolls when its arrows are pressed, not on hover
      ex_style = WS_EX_CONTROLPARENT;
      break;
    case K::progress_bar:
      window_class = PROGRESS_CLASSW;
      break;
  }
  // A box's window text is its content, so a caption from the table would appear as if typed.
  const std::wstring caption = is_box(c.kind) ? std::wstring() : wide(c.caption);
  // For a child window the menu argument is its id: index 3 gives 1003, the same number that
  // control_id finds for that row.
  const HWND made = ::CreateWindowExW(
      ex_style, window_class, caption.c_str(), style, 0, 0, 0, 0, win32_parent(c),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + static_cast<int>(index))),
      instance_, nullptr);
  // Until this line id_of() does not know the new handle, so messages sent while it is being made
  // find no id.
  controls_[index] = made;
  if (c.kind == K::password_edit) ::SendMessageW(made, EM_SETPASSWORDCHAR, L'*', 0);
  if (c.kind == K::page_scroller) {
    ::SendMessageW(made, PGM_SETBKCOLOR, 0, static_cast<LPARAM>(::GetSysColor(COLOR_SCROLLBAR)));
    ::SendMessageW(made, PGM_SETBUTTONSIZE, 0, 12);
  }
  // A scroller moves the one child window it is told of. It must exist by now, which the order of
  // creation sees to.
  if (c.parent.starts_with("PageScroller")) {
    ::SendMessageW(win32_parent(c), PGM_SETCHILD, 0, reinterpret_cast<LPARAM>(made));
  }
  if (c.kind == K::progress_bar) ::SendMessageW(made, PBM_SETRANGE32, 0, 100);
  if (c.kind == K::image_button) {
    key_image_ =
        static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
    ::SendMessageW(made, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(key_image_));
  }
  // The boxes' own rules: the key-press counters, the code page of the
  // password boxes, select-all on entry, the no-drop pointer; a page
  // scroller hands its box's messages on to the window.
  if (is_box(c.kind) || c.kind == K::page_scroller) {
    ::SetWindowSubclass(made, box_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
}

// Gives fonts, places and sizes to what exists already, so it can run again whenever the dpi
// changes. The z-order set by creation is left alone.
void EncoderWindow::place_controls() {
  const Rect notebook = zelvo::control("TabbedNotebook1").at;
  // The page's margin is the origin's x at left, right and bottom, and its y at the top, where the
  // tabs are. With an origin of (4, 24), a notebook of 400 by 200 leaves a page of 392 by 172.
  for (const HWND page : pages_) {
    ::SetWindowPos(page, nullptr, scaled(notebook.x + kPageOrigin.x),
                   scaled(notebook.y + kPageOrigin.y), scaled(notebook.width - 2 * kPageOrigin.x),
                   scaled(notebook.height - kPageOrigin.y - kPageOrigin.x),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const std::span<const Control> all = layout();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Control& c = all[i];
    HFONT font = window_font_;
    if (c.kind == K::password_edit) font = password_font_;
    if (c.id == "Edit9" || c.id == "Edit10") font = fixed_font_;
    ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const Rect at = place_in_parent(c);
    ::SetWindowPos(controls_[i], nullptr, scaled(at.x), scaled(at.y), scaled(at.width),
                   scaled(at.height), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A scroller keeps the child's size it last asked for. This makes it ask again, and on_notify
  // answers with the size at the present dpi.
  for (const Control& c : all) {
    if (c.kind == K::page_scroller) ::SendMessageW(control(c.id), PGM_RECALCSIZE, 0, 0);
  }
  ::SendMessageW(tool_tip_, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_), FALSE);
  ::InvalidateRect(window_, nullptr, TRUE);
}

std::string_view EncoderWindow::id_of(HWND control) const {
  const auto found = std::find(controls_.begin(), controls_.end(), control);
  // The null test matters while controls are being made: rows not reached yet hold null, and a
  // null handle would match the first of them. Windows outside the table, such as the pages, give
  // an empty id.
  if (found == controls_.end() || !control) return {};
  return layout()[static_cast<std::size_t>(found - controls_.begin())].id;
}

void EncoderWindow::show(int how) {
  ::ShowWindow(window_, how);
  ::UpdateWindow(window_);
  ::SetFocus(control("TabbedNotebook1"));
}

LRESULT CALLBACK EncoderWindow::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<EncoderWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Set here already, because CreateWindowExW has not returned yet and on_message passes window_
    // on to DefWindowProcW.
    self->window_ = window;
  }
  auto* self = reinterpret_cast<EncoderWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // WM_GETMINMAXINFO comes before WM_NCCREATE, when no object is stored yet.
  if (!self) return ::DefWindowProcW(window, message, w, l);
  // Nothing may unwind through the system's frames: what escapes goes to
  // the error box, as the model's own events do.
  try {
    return self->on_message(message, w, l);
  } catch (const std::exception& error) {
    self->model_.error_escaped(error.what());
    return 0;
  }
}

LRESULT CALLBACK EncoderWindow::page_proc(HWND page, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      // The page's controls speak to the window, whose events they are.
      return ::SendMessageW(::GetParent(page), message, w, l);
    case WM_ERASEBKGND: {
      RECT all;
      ::GetClientRect(page, &all);
      const HDC dc = reinterpret_cast<HDC>(w);
      ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
      // The password group's own colour, an inactive window's border.
      auto* self =
          reinterpret_cast<EncoderWindow*>(::GetWindowLongPtrW(::GetParent(page), GWLP_USERDATA));
      // Only the first page holds GroupBox1. The group box does not fill its own inside, so the
      // page paints that area, in the colour on_colour gives the controls lying on it.
      if (self && page == self->pages_[0]) {
        const Rect group = zelvo::control("GroupBox1").at;
        const RECT area{self->scaled(group.x), self->scaled(group.y),
                        self->scaled(group.x + group.width), self->scaled(group.y + group.height)};
        ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_INACTIVEBORDER));
      }
      // Tells the system that the background is done.
      return 1;
    }
    default:
      return ::DefWindowProcW(page, message, w, l);
  }
}

LRESULT EncoderWindow::on_message(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // A control's message carries its handle in l. Controls have ids from 1000 on, so none
      // answers to the small numbers of IDOK and IDCANCEL.
      if (l != 0) on_command(reinterpret_cast<HWND>(l), HIWORD(w));
      return 0;  // IDOK and IDCANCEL: Enter and Esc mean nothing window-wide
    case WM_NOTIFY:
      return on_notify(*reinterpret_cast<const NMHDR*>(l));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return on_colour(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
    case WM_DROPFILES:
      on_drop(reinterpret_cast<HDROP>(w));
      return 0;
    case kServe:
      // The relay may be gone when a late message comes, which is then dropped; the same holds for
      // the timer below. A true result marks the pass as ended.
      if (relay_ && relay_->serve()) pass_ended_ = true;
      return 0;
    case WM_TIMER:
      if (w == kPaintTimer && relay_) relay_->paint();
      return 0;
    case WM_CLOSE:
      on_close();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may end: a pass stops after its block, and is waited
      // for once the end is certain.
      if (busy_) {
        request_stop();
        model_.stop_asked();
      }
      return TRUE;
    case WM_ENDSESSION:
      // With w zero the session goes on after all, and there is nothing to wait for.
      if (w && busy_) {
        request_stop();
        model_.stop_asked();
        serve_until_ended();  // its temporary file is gone before the process is
      }
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(w);
      const RECT& suggested = *reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      // The controls take the new fonts before the old ones go.
      const std::array<HFONT, 3> old{window_font_, password_font_, fixed_font_};
      // Set to null so that make_fonts does not delete fonts the controls are still using.
      // place_controls hands out the new ones, and only then are the old ones deleted.
      window_font_ = password_font_ = fixed_font_ = nullptr;
      make_fonts();
      place_controls();
      for (const HFONT font : old) ::DeleteObject(font);
      return 0;
    }
    case WM_ACTIVATE:
      // The focus comes back where it was when a box or the dialog took it.
      if (LOWORD(w) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        // Only a control of this window is remembered, so an outside focus never replaces the last
        // good one. The message ends here because the default handling would set the focus to the
        // window itself.
        if (focus && ::IsChild(window_, focus)) focus_before_ = focus;
      } else if (focus_before_ && ::IsWindow(focus_before_)) {
        ::SetFocus(focus_before_);
      }
      return 0;
    case WM_DESTROY:
      // Keeps the destructor from destroying the window a second time.
      window_ = nullptr;
      return 0;
    default:
      return ::DefWindowProcW(window_, message, w, l);
  }
}

void EncoderWindow::on_close() {
  if (busy_) {
    // Stops after the block; the model ends the program once it has.
    request_stop();
    model_.stop_asked();
  } else {
    quit(0);  // as on Linux: closing ends the program, nothing asked
  }
}

void EncoderWindow::on_command(HWND from, int code) {
  // Edit boxes send their change and focus codes through here as well; they stop at this line.
  if (code != BN_CLICKED) return;
  const std::string_view id = id_of(from);
  if (id == "button1") model_.open_pressed();
  if (id == "CheckBox1") {
    // The box has already changed its own tick when the click is reported, so this reads the new
    // state.
    model_.overwrite_ticked(::SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
  }
  if (id == "BitBtn1") model_.encode_pressed();
  if (id == "Button5") model_.quit_pressed();
  if (id == "Button2") model_.raise_pressed();
  // Button3 ("About") and Button4 do nothing.
}

LRESULT EncoderWindow::on_notify(const NMHDR& header) {
  if (header.hwndFrom == control("TabbedNotebook1") && header.code == TCN_SELCHANGE) {
    const auto shown =
        static_cast<std::size_t>(::SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0));
    // The tab control only draws tabs; the pages are separate windows, so the chosen one is shown
    // and the others are hidden here, before the model hears of the change.
    for (std::size_t page = 0; page < pages_.size(); ++page) {
      ::ShowWindow(pages_[page], page == shown ? SW_SHOW : SW_HIDE);
    }
    model_.page_chosen(static_cast<int>(shown));
    return 0;
  }
  if (header.code == PGN_CALCSIZE) {
    // The header is the first member of this larger struct, and the scroller reads the answer from
    // it. It asks for one dimension at a time, so just that field is filled in.
    auto& size = *reinterpret_cast<NMPGCALCSIZE*>(const_cast<NMHDR*>(&header));
    const std::string_view scroller = id_of(header.hwndFrom);
    for (const Control& c : layout()) {
      if (c.parent != scroller) continue;
      if (size.dwFlag == PGF_CALCWIDTH) size.iWidth = scaled(c.at.width);
      if (size.dwFlag == PGF_CALCHEIGHT) size.iHeight = scaled(c.at.height);
    }
    return 0;
  }
  return 0;
}

// The brush returned fills the control's background, while SetBkColor colours the cells behind its
// letters; the two must agree or the text stands in a patch of another colour. The brushes stay
// ours or the system's, as the control does not delete them.
LRESULT EncoderWindow::on_colour(HDC dc, HWND control) {
  const std::string_view id = id_of(control);
  if (id.empty()) return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
  const Control& c = zelvo::control(id);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  // The table's kind decides, not the message: a read-only box such as Edit1 asks for its colours
  // as a static control does.
  if (is_box(c.kind) || id == "Label16") {
    if (c.kind == K::password_edit) ::SetTextColor(dc, kNavy);
    ::SetBkColor(dc, kSilver);
    return reinterpret_cast<LRESULT>(silver_);
  }
  int colour = COLOR_ACTIVEBORDER;  // on the window
  // Each test may replace the colour before it. A label in GroupBox1 goes from the window's colour
  // to the page's and ends with the group's, which page_proc has painted beneath it.
  if (c.page >= 0) colour = COLOR_BTNFACE;
  if (c.parent == "GroupBox1" || id == "GroupBox1") {
    colour = COLOR_INACTIVEBORDER;
    ::SetTextColor(dc, RGB(0, 0, 0));
  }
  ::SetBkColor(dc, ::GetSysColor(colour));
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(colour));
}

void EncoderWindow::on_drop(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Asked without a buffer, the call gives the length without the closing null. For 10
    // characters the string holds 10 and the call below is told 11, its null landing on the
    // string's own.
    std::wstring path(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
    ::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
    paths.push_back(narrow(path));  // the names' own UTF-16, never their shown text
  }
  ::DragFinish(drop);
  // The paths are copies by now, so the drop handle can be released before the model acts on them.
  model_.paths_dropped(paths);
}

}  // namespace zelvo::win32

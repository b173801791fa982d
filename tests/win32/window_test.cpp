// zelvo-encoder.exe driven as another program drives a window: its
// controls found by their ids, texts set with WM_SETTEXT, buttons pressed
// with BM_CLICK, message boxes read (their text is the static 0xFFFF) and
// answered. Every wait is for a sign (a window, a box, a file, an end).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "front/layout.h"
#include "front/window_arguments.h"
#include "tests/temp_dir.h"
#include "win32/control_ids.h"
#include "win32/wide_text.h"

namespace zelvo::win32 {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

// Long enough for the slowest machine; a sign ends each wait long before.
constexpr auto kPatience = std::chrono::seconds(120);

std::wstring beside_me(const char* relative) {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return (fs::path(self).parent_path() / relative).lexically_normal().wstring();
}

template <typename Value>
Value wait_for(const std::function<Value()>& sign, const char* what) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    if (Value value = sign()) return value;
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "no sign of " << what;
      return Value{};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string text_of(HWND window) {
  // WM_GETTEXT itself: GetWindowText does not ask another program's controls.
  const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return narrow(text);
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::wstring quoted(const std::string& argument) {
  return L"\"" + wide(argument) + L"\"";  // the tests' names hold no quote
}

struct Box {
  HWND window = nullptr;
  std::string title;
  std::string text;
  bool has(int button) const { return ::GetDlgItem(window, button) != nullptr; }
  bool has_icon() const {
    bool icon = false;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
          if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
              ::IsWindowVisible(child) && class_of(child) == L"Static" &&
              ::SendMessageW(child, STM_GETICON, 0, 0) != 0) {
            *reinterpret_cast<bool*>(found) = true;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&icon));
    return icon;
  }
  void press(int button) const { ::PostMessageW(::GetDlgItem(window, button), BM_CLICK, 0, 0); }
};

// zelvo-encoder.exe with its arguments, its window found once it shows.
class Encoder {
 public:
  explicit Encoder(const std::vector<std::string>& arguments = {}) {
    std::wstring line = L"\"" + beside_me(ZELVO_ENCODER_FROM_HERE) + L"\"";
    for (const std::string& argument : arguments) line += L" " + quoted(argument);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &start, &process_)) {
      ADD_FAILURE() << "zelvo-encoder.exe did not start: " << ::GetLastError();
      return;
    }
    window = wait_for<HWND>([this] { return top_level(kWindowClass); }, "the window");
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() {
    if (!process_.hProcess) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 1);
      ::WaitForSingleObject(process_.hProcess, INFINITE);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }

  HWND top_level(const wchar_t* window_class, HWND except = nullptr) const {
    struct Search {
      DWORD process;
      const wchar_t* window_class;
      HWND except;
      HWND found;
    } search{process_.dwProcessId, window_class, except, nullptr};
    ::EnumWindows(
        [](HWND each, LPARAM data) -> BOOL {
          auto& search = *reinterpret_cast<Search*>(data);
          DWORD process = 0;
          ::GetWindowThreadProcessId(each, &process);
          if (process == search.process && each != search.except && ::IsWindowVisible(each) &&
              class_of(each) == search.window_class) {
            search.found = each;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND control(std::string_view id) const {
    struct Search {
      int id;
      HWND found;
    } search{control_id(id), nullptr};
    ::EnumChildWindows(
        window,
        [](HWND each, LPARAM data) -> BOOL {
          auto& search = *reinterpret_cast<Search*>(data);
          if (::GetDlgCtrlID(each) == search.id) {
            search.found = each;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  std::string text(std::string_view id) const { return text_of(control(id)); }
  void set(std::string_view id, const std::string& text) const {
    const std::wstring wide_text = wide(text);
    ::SendMessageW(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide_text.c_str()));
  }
  void press(std::string_view id) const { ::PostMessageW(control(id), BM_CLICK, 0, 0); }

  // The next message box (or the file dialog) the program shows.
  Box box(const wchar_t* window_class = L"#32770") const {
    Box box;
    box.window = wait_for<HWND>([&] { return top_level(window_class); }, "a message box");
    if (!box.window) return box;
    box.title = text_of(box.window);
    if (const HWND text = ::GetDlgItem(box.window, 0xFFFF)) box.text = text_of(text);
    return box;
  }
  void gone(const Box& box) const {
    wait_for<bool>([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); },
                   "the box closing");
  }

  DWORD exit_status() const {
    if (::WaitForSingleObject(process_.hProcess, 120000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    DWORD status = 0;
    ::GetExitCodeProcess(process_.hProcess, &status);
    return status;
  }

  HWND window = nullptr;

 private:
  PROCESS_INFORMATION process_{};
};

// The place of a control in its Win32 parent, as the table lays it out: a
// group box's controls lie on its page beside it.
Rect expected_place(const Control& control) {
  Rect at = control.at;
  if (control.parent.starts_with("GroupBox")) {
    const Rect group = zelvo::control(control.parent).at;
    at.x += group.x;
    at.y += group.y;
  }
  return at;
}

Rect place_in_parent(HWND control) {
  RECT outer;
  ::GetWindowRect(control, &outer);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&outer), 2);
  return {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
}

const wchar_t* class_for(ControlKind kind) {
  switch (kind) {
    case ControlKind::label:
      return L"Static";
    case ControlKind::edit:
    case ControlKind::password_edit:
      return L"Edit";
    case ControlKind::notebook:
      return L"SysTabControl32";
    case ControlKind::page_scroller:
      return L"SysPager";
    case ControlKind::progress_bar:
      return L"msctls_progress32";
    default:
      return L"Button";
  }
}

// The window at start, every control against the shared table: its kind,
// place and size (at 96 dpi, as wine runs), caption and styles.
TEST(Win32Window, EveryControlStandsWhereTheLayoutPutsIt) {
  Encoder encoder;
  ASSERT_TRUE(encoder.window);
  EXPECT_EQ(text_of(encoder.window), std::string(kWindowCaption));
  RECT client;
  ::GetClientRect(encoder.window, &client);
  EXPECT_EQ(client.right, 474);
  EXPECT_EQ(client.bottom, 306);
  RECT outer;
  ::GetWindowRect(encoder.window, &outer);
  EXPECT_EQ(outer.left, kWindowPlace.x);
  EXPECT_EQ(outer.top, kWindowPlace.y);
  const LONG style = ::GetWindowLongW(encoder.window, GWL_STYLE);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);

  for (const Control& c : layout()) {
    SCOPED_TRACE(std::string(c.id));
    const HWND control = encoder.control(c.id);
    ASSERT_TRUE(control);
    EXPECT_EQ(class_of(control), class_for(c.kind));
    const LONG control_style = ::GetWindowLongW(control, GWL_STYLE);
    if (c.parent.starts_with("PageScroller")) {
      // The scroller lays its box out: the whole width, at its start.
      EXPECT_EQ(place_in_parent(control).width, c.at.width);
    } else {
      EXPECT_EQ(place_in_parent(control), expected_place(c));
    }
    if (c.kind != ControlKind::edit && c.kind != ControlKind::password_edit &&
        c.kind != ControlKind::notebook && c.kind != ControlKind::page_scroller) {
      EXPECT_EQ(text_of(control), std::string(c.caption));
    }
    EXPECT_EQ((control_style & ES_PASSWORD) != 0 &&
                  (c.kind == ControlKind::edit || c.kind == ControlKind::password_edit),
              c.kind == ControlKind::password_edit);
    if (c.kind == ControlKind::check_box) {
      EXPECT_EQ(control_style & BS_TYPEMASK, BS_AUTOCHECKBOX);
      EXPECT_EQ(::SendMessageW(control, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    if (c.kind == ControlKind::group_box) {
      EXPECT_EQ(control_style & BS_TYPEMASK, BS_GROUPBOX);
    }
    // Only the page shown is visible.
    if (c.page >= 0) {
      EXPECT_EQ(::IsWindowVisible(control) != 0, c.page == kStartPage);
    }
  }
  EXPECT_TRUE(::GetWindowLongW(encoder.control("Edit1"), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(::SendMessageW(encoder.control("Edit3"), EM_GETPASSWORDCHAR, 0, 0), L'*');
  EXPECT_EQ(::SendMessageW(encoder.control("TabbedNotebook1"), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessageW(encoder.control("TabbedNotebook1"), TCM_GETCURSEL, 0, 0), kStartPage);

  // The start state.
  EXPECT_EQ(encoder.text("Edit1"), "");
  EXPECT_EQ(encoder.text("Edit2"), "");
  EXPECT_TRUE(::IsWindowEnabled(encoder.control("Edit2")));
  EXPECT_EQ(encoder.text("BitBtn1"), "Sifrele");
  EXPECT_EQ(encoder.text("Label14"), "0");
  EXPECT_EQ(encoder.text("Label15"), "0");
  const HWND bar = encoder.control("ProgressBar1");
  EXPECT_EQ(::SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 0);

  encoder.press("Button5");  // "Kapat": ends at once, with 0
  EXPECT_EQ(encoder.exit_status(), 0u);
}

struct Typed {
  std::string first, second, third;
};

void type_password(const Encoder& encoder, const Typed& upper, const Typed& lower) {
  encoder.set("Edit3", upper.first);
  encoder.set("Edit4", upper.second);
  encoder.set("Edit5", upper.third);
  encoder.set("Edit6", lower.first);
  encoder.set("Edit7", lower.second);
  encoder.set("Edit8", lower.third);
}

std::string encoded_by_command_line(const testing::TempDir& dir, const std::string& data,
                                    const std::string& password) {
  write_file(dir / "cli.bin", data);
  write_file(dir / "pw", password + "\n");
  std::wstring line = L"\"" + beside_me(ZELVO_ENCODE_FROM_HERE) + L"\" --password-file " +
                      quoted(dir / "pw") + L" " + quoted(dir / "cli.bin");
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &start, &process)) {
    return "(zelvo-encode.exe did not start)";
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return read_file(dir / "cli.bin.zvx");
}

// A file given on the command line, the password in its three parts: the
// window's file is the command line's, byte for byte; the parts that differ
// are refused first; the question's three answers.
TEST(Win32Window, EncodesAsTheCommandLineDoesAndAsksBeforeReplacing) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(300000, 3);
  write_file(dir / "in.bin", data);
  Encoder encoder({dir / "in.bin"});
  ASSERT_TRUE(encoder.window);
  wait_for<bool>([&] { return encoder.text("Edit2") == "in.bin.zvx"; }, "the file taken");
  EXPECT_NE(encoder.text("Edit1").find("in.bin"), std::string::npos);

  type_password(encoder, {"ab", "\xc5\x9f", "ef"}, {"ab", "xx", "ef"});
  encoder.press("BitBtn1");
  Box differ = encoder.box();
  EXPECT_EQ(differ.title, "Zelvo s Encoder");
  EXPECT_EQ(differ.text, "Sifre bölümleri farkli ! Sifrelerinizi kontrol edin.");
  EXPECT_TRUE(differ.has(IDOK));
  EXPECT_FALSE(differ.has_icon());
  differ.press(IDOK);
  encoder.gone(differ);
  EXPECT_FALSE(fs::exists(fs::path(dir / "in.bin.zvx")));

  encoder.set("Edit7", "\xc5\x9f");
  encoder.press("BitBtn1");
  Box done = encoder.box();
  EXPECT_EQ(done.title, "Zelvo s Encoder");
  EXPECT_EQ(done.text, "Sifreleme islemi basariyla tamamlandi.");
  done.press(IDOK);
  encoder.gone(done);
  // ş is one byte of the Turkish code page in the key.
  const std::string encoded = read_file(dir / "in.bin.zvx");
  EXPECT_TRUE(encoded == xor_reference(data,
                                       "ab\xfe"
                                       "ef"));
  EXPECT_TRUE(encoded == encoded_by_command_line(dir, data,
                                                 "ab\xc5\x9f"
                                                 "ef"));

  // The output is there now: No and Cancel keep it, Yes replaces it.
  write_file(dir / "in.bin.zvx", "kept");
  for (const int answer : {IDNO, IDCANCEL, IDYES}) {
    SCOPED_TRACE(answer);
    encoder.press("BitBtn1");
    Box question = encoder.box();
    EXPECT_EQ(question.title, "Dikkat ! - Zelvo s Encoder");
    EXPECT_EQ(question.text, "Hedef dosya zaten mevcut.Dosyanin üzerine yazilsin mi ?");
    EXPECT_TRUE(question.has(IDYES) && question.has(IDNO) && question.has(IDCANCEL));
    EXPECT_FALSE(question.has_icon());
    question.press(answer);
    encoder.gone(question);
    if (answer == IDYES) {
      Box replaced = encoder.box();
      EXPECT_EQ(replaced.text, "Sifreleme islemi basariyla tamamlandi.");
      replaced.press(IDOK);
      encoder.gone(replaced);
      EXPECT_TRUE(read_file(dir / "in.bin.zvx") == encoded);
    } else {
      // The pass has ended once the window takes the next event.
      encoder.set("Edit2", "in.bin.zvx");
      EXPECT_EQ(read_file(dir / "in.bin.zvx"), "kept");
    }
  }
  encoder.press("Button5");
  EXPECT_EQ(encoder.exit_status(), 0u);
}

// A folder given as the file: the error box at once, titled from the
// program file's name, with its icon and OK; the window goes on.
TEST(Win32Window, AnErrorGoesToTheErrorBoxTitledFromTheProgramsName) {
  testing::TempDir dir;
  Encoder encoder({dir.path().string()});
  ASSERT_TRUE(encoder.window);
  Box error = encoder.box();
  EXPECT_EQ(error.title, "zelvo-encoder");  // the program file's name, less ".exe"
  EXPECT_EQ(error.text, "File access denied.");
  EXPECT_TRUE(error.has(IDOK));
  EXPECT_TRUE(error.has_icon());
  error.press(IDOK);
  encoder.gone(error);
  EXPECT_EQ(encoder.text("Edit1"), "");
  ::PostMessageW(encoder.window, WM_CLOSE, 0, 0);  // closing ends it with 0 too
  EXPECT_EQ(encoder.exit_status(), 0u);
}

// Each character typed into a character box puts a space in front of its
// text (before the box takes the key) and counts; the page's captions.
TEST(Win32Window, TheCharacterPageCountsEachKeyPress) {
  Encoder encoder;
  ASSERT_TRUE(encoder.window);
  const HWND old_box = encoder.control("Edit9");
  ::SendMessageW(old_box, WM_CHAR, L'a', 0);
  EXPECT_EQ(encoder.text("Edit9"), "a ");
  EXPECT_EQ(encoder.text("Label14"), "1");
  ::SendMessageW(old_box, WM_CHAR, L'b', 0);
  EXPECT_EQ(encoder.text("Edit9"), "b a ");
  EXPECT_EQ(encoder.text("Label14"), "2");       // (4 + 1) / 2, the half to even
  ::SendMessageW(old_box, WM_CHAR, VK_BACK, 0);  // a control character counts too
  EXPECT_EQ(encoder.text("Edit9"), " b a ");
  EXPECT_EQ(encoder.text("Label14"), "3");
  ::SendMessageW(encoder.control("Edit10"), WM_CHAR, L'x', 0);
  EXPECT_EQ(encoder.text("Edit10"), "x ");
  EXPECT_EQ(encoder.text("Label15"), "1");
  EXPECT_EQ(encoder.text("Label14"), "3");
  EXPECT_EQ(encoder.text("BitBtn1"), "Sifrele");
  encoder.press("Button5");
  EXPECT_EQ(encoder.exit_status(), 0u);
}

HWND focus_of(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void key(HWND to, WPARAM which) {
  ::PostMessageW(to, WM_KEYDOWN, which, 1);
  ::PostMessageW(to, WM_KEYUP, which, 0xC0000001);
}

// Tab pressed where the focus is; gives where it went.
HWND tab(const Encoder& encoder) {
  const HWND from = focus_of(encoder.window);
  // No focus at all (another program's window is active): the window
  // itself takes the key, as it would its own.
  key(from ? from : encoder.window, VK_TAB);
  return wait_for<HWND>(
      [&] {
        const HWND now = focus_of(encoder.window);
        return now != from ? now : nullptr;
      },
      "the next stop");
}

// Tab moves through the tab order (the notebook's tabs, the page shown,
// then the window's controls), a box entered so selects its whole text but
// Edit3 does not, the page chosen from the keyboard sets the action
// button's caption, and Enter on a push button presses it: "Dosya Ac..."
// opens the file dialog with its title and filter, and the name confirmed
// there is taken and offered again the next time.
TEST(Win32Window, TabEnterAndTheFileDialog) {
  testing::TempDir dir;
  write_file(dir / "chosen.txt", "x");
  Encoder encoder;
  ASSERT_TRUE(encoder.window);
  encoder.set("Edit2", "abc");
  const HWND notebook = encoder.control("TabbedNotebook1");
  wait_for<bool>([&] { return focus_of(encoder.window) == notebook; }, "the focus on the tabs");
  const char* order[] = {"Edit9",   "Edit10",  "Button2", "Button4",
                         "Edit1",   "Edit2",   "button1", "CheckBox1",
                         "Button5", "Button3", "BitBtn1", "TabbedNotebook1"};
  for (const char* next : order) {
    SCOPED_TRACE(next);
    const HWND from = focus_of(encoder.window);
    key(from, VK_TAB);
    const HWND to = encoder.control(next);
    EXPECT_TRUE(wait_for<bool>([&] { return focus_of(encoder.window) == to; }, next));
  }
  const HWND hedef = encoder.control("Edit2");
  for (int i = 0; i < 6; ++i) tab(encoder);  // Edit9, and on to Edit2
  ASSERT_EQ(focus_of(encoder.window), hedef);
  EXPECT_EQ(::SendMessageW(hedef, EM_GETSEL, 0, 0), MAKELONG(0, 3));

  // Back to the tabs, and to the page on the left: "Sifre".
  for (int i = 0; i < 6; ++i) tab(encoder);
  ASSERT_EQ(focus_of(encoder.window), notebook);
  key(notebook, VK_LEFT);
  wait_for<bool>([&] { return ::IsWindowVisible(encoder.control("Edit3")) != 0; }, "page 0");
  EXPECT_EQ(encoder.text("BitBtn1"), "Sifrele");
  key(notebook, VK_RIGHT);
  wait_for<bool>(
      [&] {
        return encoder.text("BitBtn1") ==
               " \xc3\x87"
               "evir ";
      },
      "\" Çevir \"");
  key(notebook, VK_LEFT);
  wait_for<bool>([&] { return encoder.text("BitBtn1") == "Sifrele"; }, "\"Sifrele\"");
  encoder.set("Edit3", "abc");
  encoder.set("Edit4", "abc");
  key(notebook, VK_TAB);
  const HWND first = encoder.control("Edit3");
  wait_for<bool>([&] { return focus_of(encoder.window) == first; }, "Edit3");
  const auto selection = ::SendMessageW(first, EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(selection), HIWORD(selection));  // nothing selected
  key(first, VK_TAB);
  const HWND second = encoder.control("Edit4");
  wait_for<bool>([&] { return focus_of(encoder.window) == second; }, "Edit4");
  EXPECT_EQ(::SendMessageW(second, EM_GETSEL, 0, 0), MAKELONG(0, 3));

  // Enter on "Dosya Ac...".
  const HWND open = encoder.control("button1");

  // The dialog opens in the folder of the name it is given, and shows the name.
  for (const std::string expected : {"", "chosen.txt"}) {
    // Where the focus comes back after the dialog is the system's to say
    // when another program is active meanwhile: Tab finds the button again.
    for (int i = 0; i < 20 && focus_of(encoder.window) != open; ++i) tab(encoder);
    ASSERT_EQ(focus_of(encoder.window), open);
    key(open, VK_RETURN);
    Box dialog = encoder.box();
    EXPECT_EQ(dialog.title, "Zelvo s Encoder");
    HWND name = ::GetDlgItem(dialog.window, 0x47c);  // the name's combo box
    if (name && class_of(name) == L"ComboBox")
      name = ::FindWindowExW(name, nullptr, L"Edit", nullptr);
    if (!name) name = ::GetDlgItem(dialog.window, 0x480);
    ASSERT_TRUE(name);
    EXPECT_EQ(text_of(name), expected);  // the last name confirmed
    EXPECT_EQ(text_of(::GetDlgItem(dialog.window, 0x470)), "T\xc3\xbcm dosya t\xc3\xbcrleri (*.*)");
    const std::wstring path = wide(dir / "chosen.txt");
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    dialog.press(IDOK);
    encoder.gone(dialog);
    wait_for<bool>([&] { return encoder.text("Edit2") == "chosen.txt.zvx"; }, "the name taken");
  }
  encoder.press("Button5");
  EXPECT_EQ(encoder.exit_status(), 0u);
}

// A password box takes a character typed only when the Turkish code page
// carries it, so that the key is the same bytes everywhere; it shows "*".
TEST(Win32Window, APasswordBoxTakesOnlyWhatTheCodePageCarries) {
  Encoder encoder;
  ASSERT_TRUE(encoder.window);
  const HWND box = encoder.control("Edit4");
  for (const wchar_t typed : {L'a', L'\x011f', L'\x20ac', L'\x0101', L'\x4e00', L'b'}) {
    ::SendMessageW(box, WM_CHAR, typed, 0);
  }
  EXPECT_EQ(encoder.text("Edit4"),
            "a\xc4\x9f\xe2\x82\xac"
            "b");  // a ğ € b: not ā, not 一
  encoder.press("Button5");
  EXPECT_EQ(encoder.exit_status(), 0u);
}

struct Said {
  DWORD status = 0;
  std::string out;
  std::string err;
};

// The program with its standard output and error on pipes, as a console
// or a script gives them.
Said run_with_pipes(const std::string& argument) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  ::CreatePipe(&out_read, &out_write, &inherited, 0);
  ::CreatePipe(&err_read, &err_write, &inherited, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = out_write;
  start.hStdError = err_write;
  std::wstring line = L"\"" + beside_me(ZELVO_ENCODER_FROM_HERE) + L"\" " + wide(argument);
  PROCESS_INFORMATION process{};
  Said said;
  const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &process);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  // What is in a pipe now, without waiting: a process that wine starts on
  // the way (its desktop) may hold the write ends, so the end of the
  // program, not the end of its pipes, says it has said everything.
  const auto take = [](HANDLE pipe, std::string& text) {
    DWORD waiting = 0;
    while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!::ReadFile(pipe, buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr)) break;
      text.append(buffer, got);
    }
  };
  if (started) {
    // A program that never ends is a failure to tell, not a suite's timeout.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
      take(out_read, said.out);
      take(err_read, said.err);
      if (std::chrono::steady_clock::now() > give_up) {
        ADD_FAILURE() << argument << ": still running; said " << said.out << said.err;
        ::TerminateProcess(process.hProcess, 1);
      }
    }
    take(out_read, said.out);
    take(err_read, said.err);
    ::GetExitCodeProcess(process.hProcess, &said.status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(out_read);
  ::CloseHandle(err_read);
  return said;
}

// Help, version and a usage error answer on the standard handles the
// program was given, without a window.
TEST(Win32Window, HelpVersionAndAUsageErrorGoToTheStandardHandles) {
  Said said = run_with_pipes("--version");
  EXPECT_EQ(said.status, 0u);
  EXPECT_EQ(said.out, window_version(ZELVO_VERSION));
  said = run_with_pipes("--help");
  EXPECT_EQ(said.status, 0u);
  EXPECT_EQ(said.out, kWindowHelp);
  said = run_with_pipes("--no-such-option");
  EXPECT_EQ(said.status, static_cast<DWORD>(kUsageError));
  EXPECT_NE(said.err.find("zelvo-encoder: "), std::string::npos) << said.err;
  EXPECT_EQ(said.out, "");
}

// What Windows reads from the program file itself: the icon at every
// size from 16 to 256 pixels, the manifest (common controls 6,
// per-monitor DPI), the version.
TEST(Win32Window, TheProgramFileCarriesItsIconManifestAndVersion) {
  const std::wstring program = beside_me(ZELVO_ENCODER_FROM_HERE);
  const HMODULE file = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(file);
  const auto resource = [file](LPCWSTR name, LPCWSTR type) {
    const HRSRC found = ::FindResourceW(file, name, type);
    if (!found) return std::string();
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(file, found)));
    return std::string(bytes, ::SizeofResource(file, found));
  };
  // The icon group: a count, then 14 bytes for each image, its width first
  // (0 for 256).
  const std::string group = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_GE(group.size(), 6u);
  std::vector<int> sizes;
  for (std::size_t at = 6; at + 14 <= group.size(); at += 14) {
    const int width = static_cast<unsigned char>(group[at]);
    sizes.push_back(width == 0 ? 256 : width);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
  const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
  ::FreeLibrary(file);

  DWORD ignored = 0;
  std::string version(::GetFileVersionInfoSizeW(program.c_str(), &ignored), '\0');
  ASSERT_FALSE(version.empty());
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(version.size()),
                                    version.data()));
  const auto value = [&](const wchar_t* name) {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041f04e6\\") + name;
    if (!::VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) {
      return std::string();
    }
    return narrow(std::wstring(text, length ? length - 1 : 0));
  };
  EXPECT_EQ(value(L"OriginalFilename"), "zelvo-encoder.exe");
  EXPECT_EQ(value(L"ProductName"), "Zelvo's Encoder");
  EXPECT_EQ(value(L"ProductVersion"), ZELVO_VERSION);
}

bool only_the_source(const testing::TempDir& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    (void)entry;
    ++count;
  }
  return count == 1;
}

// A file long enough that a pass over it lasts well beyond a message's way.
void make_big_file(const std::string& path, LONGLONG bytes) {
  const HANDLE big = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size;
  size.QuadPart = bytes;
  ::SetFilePointerEx(big, size, nullptr, FILE_BEGIN);
  ::SetEndOfFile(big);
  ::CloseHandle(big);
}

// During a pass the window paints but takes no input: keys and clicks
// that arrive meanwhile are dropped, not handled once it ends.
TEST(Win32Window, NoInputIsTakenDuringAPass) {
  testing::TempDir dir;
  make_big_file(dir / "big.bin", 1LL << 28);
  Encoder encoder({dir / "big.bin"});
  ASSERT_TRUE(encoder.window);
  wait_for<bool>([&] { return encoder.text("Edit2") == "big.bin.zvx"; }, "the file taken");
  type_password(encoder, {"k", "", ""}, {"k", "", ""});
  encoder.press("BitBtn1");
  wait_for<bool>([&] { return !only_the_source(dir); }, "the temporary file");
  const HWND old_box = encoder.control("Edit9");
  ::PostMessageW(old_box, WM_KEYDOWN, 'A', 1);
  ::PostMessageW(old_box, WM_CHAR, L'a', 1);
  ::PostMessageW(old_box, WM_KEYUP, 'A', 0xC0000001);
  const HWND tick = encoder.control("CheckBox1");
  ::PostMessageW(tick, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::PostMessageW(tick, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  Box done = encoder.box();
  EXPECT_EQ(done.text, "Sifreleme islemi basariyla tamamlandi.");
  done.press(IDOK);
  encoder.gone(done);
  EXPECT_EQ(encoder.text("Edit9"), "");
  EXPECT_EQ(encoder.text("Label14"), "0");
  EXPECT_EQ(::SendMessageW(tick, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(::IsWindowEnabled(encoder.control("Edit2")));
  encoder.press("Button5");
  EXPECT_EQ(encoder.exit_status(), 0u);
}

// Closing the window, or the session ending, during a pass: the pass stops
// after its block and removes its temporary file; the program then ends as
// one so stopped does.
TEST(Win32Window, ClosingOrTheSessionEndingDuringAPassLeavesNothing) {
  for (const bool session : {false, true}) {
    SCOPED_TRACE(session ? "the session ends" : "the window closes");
    testing::TempDir dir;
    make_big_file(dir / "big.bin", 1LL << 30);
    Encoder encoder({dir / "big.bin"});
    ASSERT_TRUE(encoder.window);
    wait_for<bool>([&] { return encoder.text("Edit2") == "big.bin.zvx"; }, "the file taken");
    type_password(encoder, {"k", "", ""}, {"k", "", ""});
    encoder.press("BitBtn1");
    // The pass has begun once its temporary file is there.
    wait_for<bool>([&] { return !only_the_source(dir); }, "the temporary file");
    if (session) {
      ::SendMessageTimeoutW(encoder.window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK,
                            60000, nullptr);
      ::PostMessageW(encoder.window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    } else {
      ::PostMessageW(encoder.window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(encoder.exit_status(), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_TRUE(only_the_source(dir));
  }
}

}  // namespace
}  // namespace zelvo::win32

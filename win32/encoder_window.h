// The program's one window on Windows: standard controls built from the
// shared layout table, their events handed to the window model (front/),
// which decides and has the window draw its view.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "front/front.h"
#include "front/layout.h"
#include "front/main_window.h"
#include "win32/control_ids.h"

namespace zelvo::win32 {

class EncoderWindow final : public Front {
 public:
  EncoderWindow(HINSTANCE instance, const std::string& program_path);
  EncoderWindow(const EncoderWindow&) = delete;
  EncoderWindow& operator=(const EncoderWindow&) = delete;
  ~EncoderWindow() override;

  MainWindow& model() { return model_; }
  // Shows the window, the focus on the notebook's tabs.
  void show(int how);
  // The event loop, until the program is told to end: gives its status.
  int run_events();

  // What the model asks of the window.
  void draw(const View& view) override;
  std::string text(Box box) override;
  std::optional<std::string> choose_file(const FileChoice& choice) override;
  void message(const std::string& title, const std::string& text) override;
  void error_box(const std::string& title, const std::string& text) override;
  Answer ask(const std::string& title, const std::string& text) override;
  void cancel_question() override;
  void run(PassRelay& relay) override;
  void quit(int status) override;
  void raise() override;

 private:
  static constexpr UINT kServe = WM_APP + 1;  // the relay's wake
  static constexpr UINT_PTR kPaintTimer = 1;

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK page_proc(HWND page, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK box_proc(HWND box, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                   DWORD_PTR self);
  LRESULT on_message(UINT message, WPARAM w, LPARAM l);
  LRESULT on_box_message(HWND box, UINT message, WPARAM w, LPARAM l);

  void create_controls();
  void create_control(std::size_t index);
  HWND win32_parent(const Control& control) const;
  // The control's place in its Win32 parent, at 96 dpi: a group box's
  // controls lie on its page, beside it.
  static Rect place_in_parent(const Control& control);
  void place_controls();
  void make_fonts();
  int scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }
  HWND control(std::string_view id) const { return controls_[layout_index(id)]; }
  std::string_view id_of(HWND control) const;

  void on_command(HWND from, int code);
  LRESULT on_notify(const NMHDR& header);
  LRESULT on_colour(HDC dc, HWND control);
  void on_drop(HDROP drop);
  void on_close();

  // The window's own keys: Tab and Shift+Tab through the tab order, Enter
  // on a push button. True when the message was taken.
  bool keyboard_rule(const MSG& message);
  static bool is_box_kind(ControlKind kind);
  std::vector<HWND> tab_stops() const;
  // Runs messages until the pass has ended: painting, taking no input.
  void serve_until_ended();
  void draw_status(const View& view);
  void set_count(HWND label, const std::string& text);
  void put_text(HWND box, const PutText& text, std::uint64_t& last_put);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  std::array<HWND, 3> pages_{};
  std::vector<HWND> controls_;  // by their place in the layout table
  HWND tool_tip_ = nullptr;
  HWND focus_before_ = nullptr;  // while another window is active
  std::vector<std::wstring> tool_tip_texts_;
  UINT dpi_ = 96;
  HFONT window_font_ = nullptr;
  HFONT password_font_ = nullptr;
  HFONT fixed_font_ = nullptr;
  HICON key_image_ = nullptr;
  HBRUSH silver_ = nullptr;

  std::uint64_t source_put_ = 0, destination_put_ = 0, old_put_ = 0, new_put_ = 0;
  RECT status_drawn_{};  // the last status text drawn, to wipe when it goes

  PassRelay* relay_ = nullptr;
  bool pass_ended_ = false;
  bool busy_ = false;
  bool quit_pending_ = false;
  int quit_status_ = 0;

  MainWindow model_;
};

}  // namespace zelvo::win32

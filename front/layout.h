// The window's controls as laid out, at 96 dpi: every window builds its
// controls from this table (or checks them against it), so that the
// windows of the two systems cannot drift apart.
#pragma once

#include <span>
#include <string_view>

#include "front/geometry.h"

namespace zelvo {

enum class ControlKind {
  label,
  edit,
  password_edit,  // shows "*" for each character
  button,
  image_button,  // a button with the key image beside its caption
  check_box,
  group_box,
  notebook,  // the tabbed notebook; its pages are in kPages
  page_scroller,
  progress_bar,
};

struct Control {
  std::string_view id;
  ControlKind kind;
  // The control it lies in ("" for the window, "page" for the notebook's
  // page it is on), and its place inside that parent's client area.
  std::string_view parent;
  Rect at;
  std::string_view caption;
  std::string_view tool_tip;
  int tab_order;  // among its parent's tab stops; -1: no tab stop
  int page;       // the notebook's page it is on; -1: on the window itself
};

// The window's caption (the dialog and box titles use a space for the
// apostrophe), its place on the screen, and its client area as laid out.
inline constexpr std::string_view kWindowCaption = "Zelvo's Encoder";
inline constexpr Point kWindowPlace{188, 107};
inline constexpr int kLaidOutWidth = 474;
inline constexpr int kLaidOutHeight = 279;
// Where the pass draws its remaining-time text.
inline constexpr Point kStatusPoint{14, 273};

// The notebook's pages in order, and the one shown at start.
inline constexpr std::string_view kPages[] = {"Sifre", "Karakter Çevirme", "Ayarlar"};
inline constexpr int kStartPage = 1;
// The top-left corner of the notebook's page area, inside the notebook.
inline constexpr Point kPageOrigin{4, 24};

std::span<const Control> layout();

// The control of that id; throws std::out_of_range for none.
const Control& control(std::string_view id);

}  // namespace zelvo

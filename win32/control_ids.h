// How the window's controls are told apart: each control's id is its
// place in the shared layout table, from kFirstControlId on, so that the
// window and a program that drives it find the same control.
#pragma once

#include <cstddef>
#include <string_view>

#include "front/layout.h"

namespace zelvo::win32 {

inline constexpr int kFirstControlId = 1000;
inline constexpr wchar_t kWindowClass[] = L"TForm1";

inline std::size_t layout_index(std::string_view id) {
  return static_cast<std::size_t>(&zelvo::control(id) - layout().data());
}

inline int control_id(std::string_view id) {
  return kFirstControlId + static_cast<int>(layout_index(id));
}

}  // namespace zelvo::win32

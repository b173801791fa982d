// What the window shows that the window model decides; each window draws
// it after every event, and while a pass runs.
#pragma once

#include <cstdint>
#include <string>

namespace zelvo {

// A text the model puts into a box that the user may also edit: a window
// sets the box (caret at its start, so that it shows its head) only when
// `put` differs from the last one it set, so that what the user typed
// since stays until the model puts another.
struct PutText {
  std::string text;  // UTF-8
  std::uint64_t put = 0;
};

struct View {
  PutText source;       // Edit1 (read-only): the shortened source path
  PutText destination;  // Edit2: the destination's name
  bool destination_enabled = true;
  std::string action_caption = "Sifrele";  // BitBtn1
  PutText old_characters;                  // Edit9
  PutText new_characters;                  // Edit10
  std::string old_count = "0";             // Label14
  std::string new_count = "0";             // Label15

  // ProgressBar1.
  int bar_minimum = 0;
  int bar_maximum = 100;
  int bar_position = 0;
  // StatusText: drawn at its point of the client area over what was there.
  std::string status_text;
  int status_x = 14;
  int status_y = 273;
  bool status_shown = false;

  // A pass runs: the window paints but takes no input.
  bool busy = false;
};

}  // namespace zelvo

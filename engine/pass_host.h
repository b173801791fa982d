// What the encoding pass needs of the window that hosts it.
#pragma once

#include <string>

namespace zelvo {

enum class Answer { yes, no, cancel };

class PassHost {
 public:
  virtual ~PassHost() = default;

  virtual int progress_minimum() = 0;
  virtual void set_progress_minimum(int value) = 0;
  virtual void set_progress_maximum(int value) = 0;
  virtual void set_progress_position(int value) = 0;
  // Draws the text at a point of the client area over what was there; an
  // empty text draws nothing.
  virtual void draw_text(int x, int y, const std::string& text) = 0;
  // A modal Yes/No/Cancel question, Yes the default; dismissing it is Cancel.
  // `file` names the file that the question is about.
  virtual Answer ask(const std::string& title, const std::string& text,
                     const std::string& file) = 0;
};

}  // namespace zelvo

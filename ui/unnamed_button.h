// A push button without a caption that a screen reader hears as a button
// without a name too, as it is seen: inside a group box Qt would name it
// after the group's caption, which belongs to the group, not the button.
#pragma once

#include <QPushButton>

class UnnamedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit UnnamedButton(QWidget* parent = nullptr);
};

// A check box that takes a click anywhere in its rectangle, as a Windows
// check box does, not only on its box and its text.
#pragma once

#include <QCheckBox>

class WholeAreaCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// An edit box that keeps its text unselected when it gains the focus.
#pragma once

#include <QFocusEvent>
#include <QLineEdit>

class PlainFocusLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    deselect();
  }
};

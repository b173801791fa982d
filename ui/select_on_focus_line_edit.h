// An edit box that selects its whole text whenever it gains the focus
// other than by a mouse click (Tab, a closed message box, the window
// activated), so that typing replaces what it holds.
#pragma once

#include <QFocusEvent>
#include <QLineEdit>

class SelectOnFocusLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason) selectAll();
  }
};

// An edit box that selects its whole text when the focus moves to it from
// another control by the keyboard (Tab, Shift+Tab, an access key), so that
// typing replaces what it holds. The focus coming back to it (the window
// activated again, a context menu or a box closed) leaves its text and
// caret as they were, and so does a click.
#pragma once

#include <QFocusEvent>
#include <QLineEdit>

class SelectOnFocusLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        selectAll();
        break;
      default:
        break;
    }
  }
};

// Runs a handler before an edit box handles a key that reaches it as a
// character: printable keys and control characters such as Backspace,
// Enter and Escape, but not caret keys, Delete or Tab.
#pragma once

#include <QChar>
#include <QObject>
#include <functional>

class KeyPressHook : public QObject {
 public:
  KeyPressHook(QObject* box, std::function<void(QChar&)> before_key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(QChar&)> before_key_;
};

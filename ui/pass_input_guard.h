// While a pass runs inside a click handler the window must keep painting
// but take no input: this filter swallows the clicks, keys and close
// requests meant for the window, so they neither act now nor later.
#pragma once

#include <QObject>

class QWidget;

class PassInputGuard : public QObject {
 public:
  explicit PassInputGuard(QWidget& window);
  ~PassInputGuard() override;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  bool meant_for_window(QObject* target) const;

  QWidget& window_;
};

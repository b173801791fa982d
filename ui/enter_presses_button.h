// Enter on a focused button presses it, as buttons do on the platform the
// program comes from; the window keeps no default button, so Enter means
// nothing anywhere else. Done by a filter rather than Qt's auto-default,
// which would give the buttons a default frame and change their look.
#pragma once

#include <QObject>

class QWidget;

class EnterPressesButton : public QObject {
 public:
  // Watches every push button of the window.
  explicit EnterPressesButton(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

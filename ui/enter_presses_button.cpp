/*
 * Turns a plain Enter on a focused push button into a click, through an event filter.
 */
#include "ui/enter_presses_button.h"

#include <QKeyEvent>
#include <QPushButton>

EnterPressesButton::EnterPressesButton(QWidget& window) : QObject(&window) {
  // Only buttons that exist by now are found, so setupUi must have run.
  for (QPushButton* button : window.findChildren<QPushButton*>()) button->installEventFilter(this);
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, which is therefore allowed.
  if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!button || !button->isEnabled()) return false;
  button->animateClick();
  return true;
}

#include "ui/alt_letters_ignored.h"

#include <QKeyEvent>
#include <QLineEdit>

AltLettersIgnored::AltLettersIgnored(QObject& window) : QObject(&window) {
  for (QLineEdit* box : window.findChildren<QLineEdit*>()) box->installEventFilter(this);
}

bool AltLettersIgnored::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  // AltGr comes as the group switch on X11 and as Ctrl+Alt on Windows.
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  return (modifiers & Qt::AltModifier) &&
         !(modifiers & (Qt::ControlModifier | Qt::GroupSwitchModifier)) && !key.text().isEmpty();
}

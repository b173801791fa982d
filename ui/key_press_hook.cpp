/*
 * Filters an edit box's key presses and calls the handler for those that carry a character.
 */
#include "ui/key_press_hook.h"

#include <QKeyEvent>
#include <utility>

KeyPressHook::KeyPressHook(QObject* box, std::function<void(QChar&)> before_key)
    : QObject(box), before_key_(std::move(before_key)) {
  box->installEventFilter(this);
}

bool KeyPressHook::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  // Delete and Tab can carry text in Qt too, so they are excluded by key code.
  const bool character = !key.text().isEmpty() && key.key() != Qt::Key_Delete &&
                         key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab;
  if (character) {
    // The handler gets a copy, so changing it does not alter what the box receives.
    QChar typed = key.text().front();
    before_key_(typed);
  }
  return false;  // the box handles the key afterwards, as usual
}

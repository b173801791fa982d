/*
 * Blocks the window's input for as long as the object lives, by filtering the whole application's
 * events. Painting, timers and queued calls still get through, so the pass can go on and the
 * window stays drawn.
 */
#include "ui/pass_input_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

PassInputGuard::PassInputGuard(QWidget& window) : window_(window) {
  QCoreApplication::instance()->installEventFilter(this);
}

PassInputGuard::~PassInputGuard() {
  // Whatever arrived during the last stretch is swallowed too.
  QCoreApplication::processEvents();
  // Removed only after the queue is emptied, or the waiting clicks would take effect after the
  // pass.
  QCoreApplication::instance()->removeEventFilter(this);
}

bool PassInputGuard::meant_for_window(QObject* target) const {
  // A dialog is a window of its own, so a question asked during the pass can still be answered.
  if (auto* widget = qobject_cast<QWidget*>(target)) return widget->window() == &window_;
  // Native input reaches the QWindow before any widget, so it is matched as well.
  if (auto* window = qobject_cast<QWindow*>(target)) return window == window_.windowHandle();
  return false;
}

bool PassInputGuard::eventFilter(QObject* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
      if (meant_for_window(target)) {
        // Ignoring the event also refuses a close request or a drop.
        event->ignore();
        return true;
      }
      return false;
    default:
      return false;
  }
}

/*
 * Gives a caption-less push button an accessible interface whose name is its own accessible name
 * and nothing else. The button's constructor installs a factory; Qt then hands the factory a class
 * name and an object, and a null answer leaves other widgets to Qt's remaining factories.
 */
#include "ui/unnamed_button.h"

#include <QAccessibleWidget>

namespace {

// What Qt's own interface for a push button offers, less the name it
// borrows from the group box: the role, the pressed state, Press.
class UnnamedButtonAccessible : public QAccessibleWidget {
 public:
  explicit UnnamedButtonAccessible(QWidget* button)
      : QAccessibleWidget(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked()"));
  }

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Name) return widget()->accessibleName();
    return QAccessibleWidget::text(which);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button().isDown();
    return state;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) names << pressAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action != pressAction()) {
      QAccessibleWidget::doAction(action);
    } else if (widget()->isEnabled()) {
      button().animateClick();
    }
  }

 private:
  // The cast holds because the factory makes this interface for the class name UnnamedButton
  // alone, which is a QPushButton.
  QPushButton& button() const { return *static_cast<QPushButton*>(widget()); }
};

QAccessibleInterface* unnamed_button_accessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("UnnamedButton") || !object || !object->isWidgetType()) {
    return nullptr;
  }
  return new UnnamedButtonAccessible(static_cast<QWidget*>(object));
}

}  // namespace

UnnamedButton::UnnamedButton(QWidget* parent) : QPushButton(parent) {
  // A static's initialiser runs once, so a second button does not install the factory again; the
  // comma turns the void call into a value.
  static const bool installed = (QAccessible::installFactory(unnamed_button_accessible), true);
  (void)installed;
}

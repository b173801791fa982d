// What a screen reader announces, and what the keyboard does: each box's
// name, Enter on a focused button, the password boxes' selection on focus.
#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "tests/ui/answered_window.h"

class KeyboardTest : public QObject, private WithAnsweredWindow {
  Q_OBJECT

 private slots:
  void init() {
    open_window();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }
  void cleanup() { close_window(); }

  void everyBoxHasANameOfItsOwnAndALabelThatNamesIt() {
    const QMap<QString, QString> names{{"Edit1", "Kaynak"},         {"Edit2", "Hedef"},
                                       {"Edit3", "Sifre 1"},        {"Edit4", "Sifre 2"},
                                       {"Edit5", "Sifre 3"},        {"Edit6", "Tekrar Sifre 1"},
                                       {"Edit7", "Tekrar Sifre 2"}, {"Edit8", "Tekrar Sifre 3"},
                                       {"Edit9", "Eski"},           {"Edit10", "Yeni"}};
    QSet<QString> heard;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
      auto* box = form->findChild<QLineEdit*>(it.key());
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
      QVERIFY(accessible);
      QCOMPARE(accessible->text(QAccessible::Name), it.value());
      heard.insert(accessible->text(QAccessible::Name));
    }
    QCOMPARE(heard.size(), names.size());
    const QMap<QString, QString> buddies{{"Label1", "Edit1"},  {"Label2", "Edit2"},
                                         {"Label3", "Edit3"},  {"Label4", "Edit6"},
                                         {"Label12", "Edit9"}, {"Label13", "Edit10"}};
    for (auto it = buddies.cbegin(); it != buddies.cend(); ++it) {
      QCOMPARE(form->findChild<QLabel*>(it.key())->buddy()->objectName(), it.value());
    }
  }

  void enterOrSpaceOnAFocusedButtonPressesItAndNothingElse() {
    int kapat = 0;
    connect(form->Button3, &QPushButton::clicked, this, [&] { ++kapat; });  // About: no handler
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      form->Button3->setFocus();
      QTest::keyClick(form->Button3, key,
                      key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QTRY_COMPARE(kapat, key == Qt::Key_Return ? 1 : key == Qt::Key_Enter ? 2 : 3);
    }
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
      QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
    }
    // Enter in a box presses no button.
    form->Edit2->setFocus();
    QTest::keyClick(form->Edit2, Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(kapat, 3);
    QVERIFY(prompts->shown.empty());
  }

  // Every edit box but Edit3 selects its text when the focus comes to it
  // from another control by the keyboard (Tab, Shift+Tab, an access key);
  // the focus coming back (the window activated again, a popup closed), a
  // click or the program's own setFocus leave the text unselected.
  void editBoxesSelectWhenTheKeyboardMovesTheFocusToThemAndTheFirstPasswordBoxNever() {
    const std::pair<QLineEdit*, int> boxes[] = {
        {form->Edit1, 0}, {form->Edit2, 0}, {form->Edit3, 0}, {form->Edit4, 0}, {form->Edit5, 0},
        {form->Edit6, 0}, {form->Edit7, 0}, {form->Edit8, 0}, {form->Edit9, 1}, {form->Edit10, 1}};
    const std::pair<Qt::FocusReason, bool> reasons[] = {
        {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true}, {Qt::ActiveWindowFocusReason, false},
        {Qt::PopupFocusReason, false},   {Qt::MouseFocusReason, false},
        {Qt::OtherFocusReason, false},   {Qt::MenuBarFocusReason, false}};
    for (const auto& [box, page] : boxes) {
      form->TabbedNotebook1->setCurrentIndex(page);
      box->setText("abc");
      for (const auto& [reason, selects] : reasons) {
        form->button1->setFocus();
        box->deselect();
        box->setFocus(reason);
        QVERIFY2(box->hasSelectedText() == (selects && box != form->Edit3),
                 qPrintable(box->objectName() + " " + QString::number(reason)));
      }
    }
  }

  // In "Sifre 2", its context menu closed with Escape, or the window left
  // and activated again: the next key types after the text, as before;
  // reached with Tab or Shift+Tab, the key replaces the text.
  void theFocusComingBackLeavesTheTextAsItWas() {
    form->TabbedNotebook1->setCurrentIndex(0);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QLineEdit* box = form->Edit4;
    box->setText("abc");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QCOMPARE(QApplication::focusWidget(), box);

    QTimer::singleShot(0, box, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_Escape);
    });
    const QPoint centre = box->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, box->mapToGlobal(centre));
    QCoreApplication::sendEvent(box, &menu);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Z);
    QCOMPARE(box->text(), QString("abcz"));

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Y);
    QCOMPARE(box->text(), QString("abczy"));

    form->Edit3->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(form->Edit3, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_X);
    QCOMPARE(box->text(), QString("x"));
    form->Edit5->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(form->Edit5, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_W);
    QCOMPARE(box->text(), QString("w"));
  }

  // Alt+letter types nothing into any box, seen or masked; AltGr (the group
  // switch here, Ctrl+Alt on Windows) still types its characters.
  void altLettersTypeNothingButAltGrTypes() {
    for (QLineEdit* box :
         std::initializer_list<QLineEdit*>{form->Edit2, form->Edit3, form->Edit6, form->Edit8}) {
      box->setText("ab");
      box->setFocus();
      box->end(false);
      QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
      QTest::keyClick(box, Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
      QVERIFY2(box->text() == QString("ab"), qPrintable(box->objectName() + ": " + box->text()));
      // AltGr+Q of a Turkish layout, as X11 and as Windows send it.
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Q, QString("@"),
                          Qt::AltModifier | Qt::GroupSwitchModifier);
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Q, QString("@"),
                          Qt::AltModifier | Qt::ControlModifier);
      QTest::keyClicks(box, "c");
      QCOMPARE(box->text(), QString("ab@@c"));
    }
    // Alt with a key that types nothing is not the filter's: Alt+Left
    // reaches the box, which passes it on to the window as usual.
    struct KeysSeen : QObject {
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Left) {
          ++presses;
        }
        return false;
      }
      int presses = 0;
    } seen;
    form->installEventFilter(&seen);
    form->Edit2->setFocus();
    QTest::keyClick(form->Edit2, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(seen.presses, 1);
    // Nor is it a key press of the character page's boxes.
    form->TabbedNotebook1->setCurrentIndex(1);
    form->Edit9->setText("ab");
    QTest::keyClick(form->Edit9, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(form->Edit9->text(), QString("ab"));
  }

  // Each check box takes a click anywhere in its rectangle, and only a
  // click: a press there released outside it leaves the tick alone.
  void aCheckBoxTakesAClickAnywhereInItsRectangle() {
    form->TabbedNotebook1->setCurrentIndex(2);
    for (QCheckBox* box : std::initializer_list<QCheckBox*>{form->CheckBox2, form->CheckBox3,
                                                            form->CheckBox4, form->CheckBox1}) {
      const QPoint inside(box->width() - 3, box->height() / 2);
      const struct {
        const char* what;
        QPoint released;
        bool toggles;
      } rows[] = {{"clicked at the far end", inside, true},
                  {"released beyond the far end", QPoint(box->width() + 5, inside.y()), false},
                  {"released below", QPoint(inside.x(), box->height() + 5), false}};
      for (const auto& row : rows) {
        const bool before = box->isChecked();
        QTest::mousePress(box, Qt::LeftButton, {}, inside);
        QTest::mouseMove(box, row.released);
        QTest::mouseRelease(box, Qt::LeftButton, {}, row.released);
        QVERIFY2(box->isChecked() == (before != row.toggles),
                 qPrintable(box->objectName() + ": " + row.what));
      }
    }
  }

  // The two small buttons have no caption, and no name either: inside the
  // group box Qt would give them the group's caption.
  void theCaptionlessButtonsHaveNoNameButArePressable() {
    form->TabbedNotebook1->setCurrentIndex(1);
    for (QPushButton* button : std::initializer_list<QPushButton*>{form->Button2, form->Button4}) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
      QVERIFY(accessible);
      QCOMPARE(accessible->text(QAccessible::Name), QString());
      QCOMPARE(accessible->role(), QAccessible::Button);
      QVERIFY(accessible->state().focusable);
      QAccessibleActionInterface* actions = accessible->actionInterface();
      QVERIFY(actions);
      QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
      int clicks = 0;
      connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
      actions->doAction(QAccessibleActionInterface::pressAction());
      QTRY_COMPARE(clicks, 1);
    }
    // The group keeps its caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->GroupBox2)->text(QAccessible::Name),
             QString("Karakter Belirleyin"));
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"

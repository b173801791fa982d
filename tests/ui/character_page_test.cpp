// Page captions, the character boxes and their counters, the idle controls.
#include <QKeyEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "tests/ui/answered_window.h"

// Drives the window with real clicks and key presses and compares the captions, texts, counters
// and positions that result. Qt Test calls init and cleanup around each test function and each
// data row, so every case starts from a fresh window on page 1 with empty boxes. Keys and clicks
// need a window on screen, which is why init waits until it is exposed.
class CharacterPageTest : public QObject, private WithAnsweredWindow {
  Q_OBJECT

 private slots:
  void init() {
    open_window();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }
  void cleanup() { close_window(); }

  void captionFollowsThePageTheUserChooses_data() {
    QTest::addColumn<QList<int>>("pages");  // tabs clicked, in order, from page 1
    QTest::addColumn<QString>("caption");
    QTest::newRow("start") << QList<int>{} << "Sifrele";
    QTest::newRow("1 to 2") << QList<int>{2} << "Sifrele";
    QTest::newRow("2 to 1") << QList<int>{2, 1} << " Çevir ";
    QTest::newRow("0 to 1") << QList<int>{0, 1} << " Çevir ";
    // Goes by way of page 2, because page 1 is already current at the start: only a real change to
    // it sets \" Çevir \", which the move to page 0 then has to undo.
    QTest::newRow("1 to 0") << QList<int>{2, 1, 0} << "Sifrele";
    QTest::newRow("2 to 0") << QList<int>{2, 1, 2, 0} << "Sifrele";
    QTest::newRow("1 to 2 keeps Çevir") << QList<int>{0, 1, 2} << " Çevir ";
    QTest::newRow("the page shown again: no change") << QList<int>{0, 1, 1} << " Çevir ";
  }

  void captionFollowsThePageTheUserChooses() {
    QFETCH(QList<int>, pages);
    QFETCH(QString, caption);
    QTabBar* tabs = form->TabbedNotebook1->tabBar();
    // Clicks the tab itself, as a user does, rather than setting the index from code.
    for (int page : pages)
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QCOMPARE(form->BitBtn1->text(), caption);
    QCOMPARE(form->BitBtn1->toolTip(), QString("Sifreleme islemini baslatir"));
  }

  void eachCharacterKeyPutsASpaceInFrontAndCounts() {
    struct Step {
      Qt::Key key;
      char typed;
      const char* text;
      const char* count;
    };
    // The steps build on each other. A key that counts first puts a space in front, then acts at
    // the start of the text, so Backspace there adds a space and deletes nothing. The expected
    // counts equal half the length, rounded up, of the text with its new space but without the
    // typed letter: 'd' comes when there are 8 characters and gives 4, Return makes 9 and gives 5.
    const Step steps[] = {{Qt::Key_A, 'a', "a ", "1"},
                          {Qt::Key_B, 'b', "b a ", "2"},
                          {Qt::Key_C, 'c', "c b a ", "3"},
                          {Qt::Key_Backspace, 0, " c b a ", "4"},
                          {Qt::Key_D, 'd', "d  c b a ", "4"},
                          {Qt::Key_Left, 0, "d  c b a ", "4"},
                          {Qt::Key_Delete, 0, "  c b a ", "4"},
                          {Qt::Key_Home, 0, "  c b a ", "4"},
                          {Qt::Key_Return, 0, "   c b a ", "5"},
                          {Qt::Key_End, 0, "   c b a ", "5"},
                          // Delete as X11 sends it, carrying the text "\x7f": not a character.
                          {Qt::Key_Delete, 0x7f, "   c b a ", "5"}};
    // The second round starts with the first counter at 5, and that value must survive all the
    // typing in the other box.
    for (auto [box, count, other] : {std::tuple{form->Edit9, form->Label14, form->Label15},
                                     std::tuple{form->Edit10, form->Label15, form->Label14}}) {
      box->setFocus();
      const QString other_count = other->text();
      for (const Step& step : steps) {
        if (step.typed == 0x7f) {
          // Built by hand because the event must carry the text 0x7f along with the Delete key.
          // The End step before it left nothing to the right of the cursor, so any change in the
          // box would come from counting this key.
          QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier, QString(QChar(0x7f)));
          QCoreApplication::sendEvent(box, &press);
        } else if (step.typed) {
          QTest::keyClick(box, step.typed);
        } else {
          QTest::keyClick(box, step.key);
        }
        QCOMPARE(box->text(), QString(step.text));
        QCOMPARE(count->text(), QString(step.count));
        QCOMPARE(other->text(), other_count);
      }
    }
  }

  void aSelectionIsDroppedNotOverwritten() {
    QTest::keyClicks(form->Edit9, "ab");  // "b a "
    // A plain line edit would replace the selected text with the typed letter; here the old text
    // must stay behind it.
    form->Edit9->selectAll();
    QTest::keyClick(form->Edit9, 'x');
    QCOMPARE(form->Edit9->text(), QString("x b a "));
    QCOMPARE(form->Label14->text(), QString("3"));
  }

  void scrollersMoveTheirBoxOnlyWithTheArrows() {
    auto arrows = [](QWidget* scroller) {
      return scroller->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    };
    // The arrows are told apart only by their order among the scroller's direct children: left
    // first, then right.
    QToolButton* left = arrows(form->PageScroller1)[0];
    QToolButton* right = arrows(form->PageScroller1)[1];
    QVERIFY(!left->isVisible());
    QVERIFY(right->isVisible());
    QTest::mouseMove(right);  // resting on it does nothing
    QCOMPARE(form->Edit9->x(), 0);
    QTest::mouseClick(right, Qt::LeftButton);
    QCOMPARE(form->Edit9->x(), -12);
    QVERIFY(left->isVisible());
    // The other scroller's box must not move along.
    QCOMPARE(form->Edit10->x(), 0);
    QTest::mouseClick(left, Qt::LeftButton);
    QCOMPARE(form->Edit9->x(), 0);
    QVERIFY(!left->isVisible());

    // Never past the end of the box: its right edge stops at the strip's.
    for (int click = 0; click < 100 && right->isVisible(); ++click) {
      QTest::mouseClick(right, Qt::LeftButton);
    }
    QVERIFY(!right->isVisible());
    QCOMPARE(form->Edit9->x() + form->Edit9->width(), form->PageScroller1->width());
    // One more click at the end must leave the box where it is.
    QTest::mouseClick(right, Qt::LeftButton);
    QCOMPARE(form->Edit9->x() + form->Edit9->width(), form->PageScroller1->width());
  }

  void idleControlsChangeNothing() {
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    for (QCheckBox* box : {form->CheckBox2, form->CheckBox3, form->CheckBox4}) box->click();
    QVERIFY(form->isVisible());
    // The queue records each box shown, so an empty record means that no control raised a message.
    QVERIFY(prompts->shown.empty());
    QCOMPARE(form->BitBtn1->text(), QString("Sifrele"));
    QVERIFY(form->Edit9->text().isEmpty());
  }
};

QTEST_MAIN(CharacterPageTest)
#include "character_page_test.moc"

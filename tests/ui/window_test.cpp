// The window at start-up, its error box, and how it hosts the pass.
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "front/error_box.h"
#include "front/layout.h"
#include "front/view.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"
#include "tests/ui/answered_window.h"

using zelvo::testing::read_file;

// Counts the paints of a widget and the highest value it showed then.
struct PaintWatch : QObject {
  // The watch installs itself as the bar's event filter, so it sees the bar's events before the
  // bar does. A QObject that is destroyed stops filtering, so a watch may go before the bar it
  // watches, but the bar must not go first while the watch is still read through bar_.
  explicit PaintWatch(QProgressBar& bar) : bar_(bar) { bar.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      highest_value = std::max(highest_value, bar_.value());
    }
    // False hands the event on to the bar. With true the paint would be swallowed here and the bar
    // would never be drawn.
    return false;
  }
  QProgressBar& bar_;
  int paints = 0;
  // Sampled at paint time, because after a pass the bar stands at 0 again and its final value
  // would tell nothing about movement.
  int highest_value = 0;
};
using zelvo::testing::write_file;

// Each private slot but init and cleanup is a test, and Qt Test runs those two around every one,
// so tests share no window state. QObject must stay the first base, as moc requires; form and
// prompts come from the second.
class WindowTest : public QObject, private WithAnsweredWindow {
  Q_OBJECT

 private slots:
  // The wait matters for what follows: geometry, focus and paint checks mean little until the
  // window system has shown the window.
  void init() {
    open_window();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }
  void cleanup() { close_window(); }

  void startsOnTheCharacterPageWithTheLaidOutTexts() {
    QCOMPARE(form->TabbedNotebook1->currentIndex(), 1);
    QCOMPARE(form->TabbedNotebook1->count(), 3);
    QCOMPARE(form->TabbedNotebook1->tabText(0), QString("Sifre"));
    QCOMPARE(form->TabbedNotebook1->tabText(1), QString("Karakter Çevirme"));
    QCOMPARE(form->TabbedNotebook1->tabText(2), QString("Ayarlar"));
    QCOMPARE(form->windowTitle(), QString("Zelvo's Encoder"));

    const std::pair<const char*, const char*> captions[] = {
        {"Label1", "Kaynak :"},
        {"Label2", "Hedef :"},
        {"button1", "Dosya Ac..."},
        {"BitBtn1", "Sifrele"},
        {"Button3", "About"},
        {"Button5", "Kapat"},
        {"CheckBox1", "Dosyanin uzerine yaz"},
        {"Label3", "Sifre :"},
        {"Label4", "Tekrar Sifre :"},
        {"Label5", "1"},
        {"Label6", "- 2"},
        {"Label7", "- 3"},
        {"Label8", "- 3"},
        {"Label9", "- 2"},
        {"Label10", "1"},
        {"Label12", "Eski :"},
        {"Label13", "Yeni :"},
        {"Label14", "0"},
        {"Label15", "0"},
        {"Label16", ""},
        {"Button2", ""},
        {"Button4", ""},
        {"CheckBox2", "Sifrelerken veya Çevirirken  durum çubugunu goster"},
        {"CheckBox3", "Sifreledikten veya Çevirdikten sonra rapor ver"},
        {"CheckBox4", "Sifrelerken kullanici adi ve sifresi sor"}};
    // Controls are found by object name and read through the "text" property, so one loop serves
    // labels, buttons and check boxes without casting to each class.
    for (const auto& [name, text] : captions) {
      auto* control = form->findChild<QWidget*>(name);
      QVERIFY2(control, name);
      QCOMPARE(control->property("text").toString(), QString(text));
    }
    QCOMPARE(form->GroupBox1->title(), QString(" Sifre Belirleyin"));
    QCOMPARE(form->GroupBox2->title(), QString("Karakter Belirleyin"));

    // The pattern takes just names made of Edit and digits, on all pages, since findChildren
    // searches the whole tree. Line edits that Qt makes inside other widgets are left out.
    for (auto* box : form->findChildren<QLineEdit*>(QRegularExpression("^Edit\\d+$"))) {
      QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    }
    for (auto* box : form->findChildren<QCheckBox*>()) QVERIFY(!box->isChecked());
    QCOMPARE(form->ProgressBar1->minimum(), 0);
    QCOMPARE(form->ProgressBar1->maximum(), 100);
    QCOMPARE(form->ProgressBar1->value(), 0);
    QVERIFY(!form->OpenDialog1);  // made when first needed
  }

  // Where the layout puts each window-level control; labels may be wider,
  // so that their captions show whole, but start where they are laid out.
  void windowLevelControlsStandWhereLaidOut() {
    struct Place {
      const char* name;
      QRect geometry;
      bool may_be_wider;
    };
    const Place places[] = {
        {"Label2", {20, 49, 35, 13}, true},
        {"Label1", {13, 20, 42, 13}, true},
        {"ProgressBar1", {16, 290, 447, 12}, false},
        {"TabbedNotebook1", {10, 128, 457, 140}, false},
        {"Edit1", {58, 18, 401, 21}, false},
        {"Edit2", {58, 47, 269, 21}, false},
        {"button1", {13, 83, 76, 25}, false},
        {"CheckBox1", {336, 49, 129, 17}, false},
        {"Button5", {390, 82, 72, 26}, false},
        {"Button3", {313, 82, 70, 26}, false},
        {"BitBtn1", {96, 83, 89, 25}, false},
    };
    // Rectangles of the controls checked so far. Since labels may grow, each new control must miss
    // all of them: Label1 starts at 13 and is laid out 42 wide, covering 13 to 54, while Edit1
    // starts at 58, so the label has three pixels to spare before they overlap.
    QList<QRect> taken;
    for (const Place& place : places) {
      auto* control = form->findChild<QWidget*>(place.name);
      QVERIFY2(control, place.name);
      // geometry() is relative to the parent, so the places in the table and the overlap check
      // hold only while these controls share the window as their parent.
      QCOMPARE(control->parentWidget(), form);
      const QRect at = control->geometry();
      QCOMPARE(at.topLeft(), place.geometry.topLeft());
      QCOMPARE(at.height(), place.geometry.height());
      if (place.may_be_wider) {
        QVERIFY2(at.width() >= place.geometry.width(), place.name);
      } else {
        QCOMPARE(at.width(), place.geometry.width());
      }
      for (const QRect& other : taken) QVERIFY2(!other.intersects(at), place.name);
      taken.append(at);
    }
    // Each page lies at 4, 24 inside the notebook.
    for (int page = 0; page < form->TabbedNotebook1->count(); ++page) {
      // A page's direct parent is a stack inside the tab widget, not the notebook, so pos() would
      // give the wrong origin; mapTo measures from the notebook itself.
      QCOMPARE(form->TabbedNotebook1->widget(page)->mapTo(form->TabbedNotebook1, QPoint(0, 0)),
               QPoint(4, 24));
    }
  }

  // Every control of the shared layout table, as this window builds it:
  // in its parent, at its place and height, its width too but where a
  // caption needs more, with the table's caption and tool tip.
  void everyControlStandsAsTheSharedLayoutSays() {
    for (const zelvo::Control& control : zelvo::layout()) {
      const QString id = QString::fromUtf8(control.id);
      auto* widget = form->findChild<QWidget*>(id);
      QVERIFY2(widget, qPrintable(id));
      // The table names a parent in three ways: empty is the window, "page" is the notebook page
      // numbered by control.page, and anything else is the id of another control, looked up by
      // object name.
      QWidget* parent = control.parent.empty() ? form
                        : control.parent == "page"
                            ? form->TabbedNotebook1->widget(control.page)
                            : form->findChild<QWidget*>(QString::fromUtf8(control.parent));
      // Checked before mapTo is called below, which requires its target to be an ancestor of the
      // widget. It also catches a parent id that matches no widget.
      QVERIFY2(parent && parent->isAncestorOf(widget), qPrintable(id));
      const QRect at = widget->geometry();
      QCOMPARE(widget->mapTo(parent, QPoint(0, 0)), QPoint(control.at.x, control.at.y));
      QCOMPARE(at.height(), control.at.height);
      if (control.kind == zelvo::ControlKind::label) {
        QVERIFY2(at.width() >= control.at.width, qPrintable(id));
      } else {
        QCOMPARE(at.width(), control.at.width);
      }
      const QString caption = QString::fromUtf8(control.caption);
      // A group box keeps its caption in "title". The progress bar is left out below because its
      // "text" is the percentage it shows, not a caption, and widgets with no "text" property,
      // such as the notebook, are passed over.
      if (control.kind == zelvo::ControlKind::group_box) {
        QCOMPARE(widget->property("title").toString(), caption);
      } else if (widget->property("text").isValid() &&
                 control.kind != zelvo::ControlKind::progress_bar) {
        QCOMPARE(widget->property("text").toString(), caption);
      }
      QCOMPARE(widget->toolTip(), QString::fromUtf8(control.tool_tip));
      // On its page, or on the window itself.
      const bool on_page =
          widget != form->TabbedNotebook1 && form->TabbedNotebook1->isAncestorOf(widget);
      // A page number of 0 or more means the control is on a page, a negative one that it is on
      // the window. The notebook is excluded by name because isAncestorOf also answers true for
      // the widget itself, which would count it as lying on its own page.
      QCOMPARE(on_page, control.page >= 0);
      if (on_page) {
        QVERIFY(form->TabbedNotebook1->widget(control.page)->isAncestorOf(widget));
      }
    }
    for (int page = 0; page < form->TabbedNotebook1->count(); ++page) {
      QCOMPARE(form->TabbedNotebook1->tabText(page), QString::fromUtf8(zelvo::kPages[page]));
    }
    QCOMPARE(form->TabbedNotebook1->currentIndex(), zelvo::kStartPage);
    QCOMPARE(form->windowTitle(), QString::fromUtf8(zelvo::kWindowCaption));
  }

  void onlyTheFourButtonsHaveToolTips() {
    const QMap<QString, QString> hints{{"button1", "Kaynak dosya belirler"},
                                       {"Button5", "Programi kapatir"},
                                       {"Button3", "Program hakkinda"},
                                       {"BitBtn1", "Sifreleme islemini baslatir"}};
    for (auto* control : form->findChildren<QWidget*>()) {
      if (control->window() != form) continue;  // the file dialog's own buttons
      // value() gives an empty string for a name not in the map, so the same comparison proves
      // both that the four have their tips and that every other widget in the window has none.
      QCOMPARE(control->toolTip(), hints.value(control->objectName()));
    }
  }

  void fixedSizePlaceAndBoxSettings() {
    QCOMPARE(form->size(), QSize(474, 306));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->pos(), QPoint(188, 107));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The status line and the progress bar lie wholly inside the client area.
    QVERIFY(form->rect().contains(form->ProgressBar1->geometry()));
    // The status text starts at 14, 273. At 13 high it ends at row 285, above the progress bar,
    // which starts at 290.
    QVERIFY(form->rect().contains(QRect(14, 273, 100, 13)));

    QVERIFY(form->Edit1->isReadOnly());
    QCOMPARE(form->Edit1->cursor().shape(), Qt::ForbiddenCursor);
    for (QLineEdit* box : QList<QLineEdit*>{form->Edit3, form->Edit4, form->Edit5, form->Edit6,
                                            form->Edit7, form->Edit8}) {
      QCOMPARE(box->echoMode(), QLineEdit::Password);
      // The echo mode hides the text, but the style chooses the mask character. The box is passed
      // along so that a style set on that box is the one that answers.
      QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box),
               int('*'));
    }
    QCOMPARE(form->BitBtn1->iconSize(), QSize(34, 18));
    QVERIFY(!form->BitBtn1->icon().isNull());
    QVERIFY(!form->windowIcon().isNull());
  }

  void tabOrderRunsThroughThePageThenTheWindowControls() {
    form->activateWindow();
    // Without an active window focusWidget() can be null, and the key clicks below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget(), form->TabbedNotebook1->tabBar());

    // Sends Tab to whichever widget has the focus at each step and returns the names reached, in
    // order.
    const auto walk = [&](int steps) {
      QStringList names;
      for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names << QApplication::focusWidget()->objectName();
      }
      return names;
    };
    // Twelve steps make a full circle from the tab bar: four controls on the open page, seven on
    // the window, then the tab bar again. Controls on the hidden pages must not appear.
    QCOMPARE(walk(12),
             QStringList({"Edit9", "Edit10", "Button2", "Button4", "Edit1", "Edit2", "button1",
                          "CheckBox1", "Button5", "Button3", "BitBtn1", "qt_tabwidget_tabbar"}));

    form->TabbedNotebook1->setCurrentIndex(0);
    // The boxes need text for the selection checks at the end: an empty box has no selected text
    // however it was reached.
    form->Edit3->setText("abc");
    form->Edit4->setText("abc");
    form->TabbedNotebook1->tabBar()->setFocus(Qt::TabFocusReason);
    QCOMPARE(walk(7), QStringList({"Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit1"}));
    // Edit3 does not select its text when reached with Tab; the others do.
    form->Edit3->setFocus(Qt::TabFocusReason);
    QVERIFY(!form->Edit3->hasSelectedText());
    form->Edit4->setFocus(Qt::TabFocusReason);
    QVERIFY(form->Edit4->hasSelectedText());
  }

  void passErrorEscapingAHandlerIsShownAndTheWindowGoesOn() {
    zelvo::testing::TempDir dir;
    // The answer is queued before the click, because the click opens the dialog and returns only
    // after it has been answered. The chosen file is never created, which makes the pass fail on
    // opening it.
    prompts->then(QueuedPrompts::choose(QString::fromStdString(dir / "missing.bin")));
    QTest::mouseClick(form->button1, Qt::LeftButton);
    form->Edit3->setText("k");
    form->Edit6->setText("k");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);

    // Two dialogs: the file dialog, then the error box, which is therefore the last one recorded.
    QCOMPARE(prompts->shown.size(), std::size_t{2});
    const ShownDialog& box = prompts->shown.back();
    QCOMPARE(box.text, QString("File not found."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The expected title is worked out from the running program's own path, so the test does not
    // depend on what its binary is called.
    QCOMPARE(box.title, QString::fromStdString(zelvo::application_title(
                            QCoreApplication::applicationFilePath().toStdString())));
    QVERIFY(form->isVisible());
    QVERIFY(form->BitBtn1->isEnabled());
  }

  // The status text as the model's view has it: at its point, fitted to
  // each text so that none is cut and none leaves a tail, gone when the
  // view hides it; the bar's range and position.
  void theViewsBarAndStatusTextAreDrawn() {
    // The view is filled by hand and drawn directly, with no pass running, so this checks the
    // drawing alone.
    zelvo::View view;
    view.bar_maximum = 9;
    view.bar_position = 4;
    view.status_text = "   51 Saniye Kaldi   ";
    view.status_shown = true;
    form->front().draw(view);
    QCOMPARE(form->ProgressBar1->maximum(), 9);
    QCOMPARE(form->ProgressBar1->value(), 4);
    QVERIFY(form->StatusText->isVisible());
    QCOMPARE(form->StatusText->pos(), QPoint(14, 273));
    QCOMPARE(form->StatusText->text(), QString("   51 Saniye Kaldi   "));
    QCOMPARE(form->StatusText->size(), form->StatusText->sizeHint());
    // Shorter than the first text, 16 characters against 21, so a label that kept its old size
    // would fail the size check below.
    view.status_text = " 2 Saat Kaldi   ";
    form->front().draw(view);
    QCOMPARE(form->StatusText->text(), QString(" 2 Saat Kaldi   "));
    QCOMPARE(form->StatusText->size(), form->StatusText->sizeHint());
    view.status_shown = false;
    form->front().draw(view);
    QVERIFY(!form->StatusText->isVisible());
  }

  // A read that blocks (here: a slowed one) keeps the worker waiting, not
  // the window: it paints, and the bar moves while the pass runs.
  void theWindowPaintsWhileAReadBlocks() {
    zelvo::testing::TempDir dir;
    write_file(dir / "in", zelvo::testing::random_bytes(6 * 131072));
    zelvo::testing::RecordingFileSystem files;
    // The hook returns nullopt for every call, so it only delays reads, by 40 ms each, and the
    // pass still succeeds.
    files.fault = [](const std::string& call) -> std::optional<long> {
      if (call.starts_with("read")) std::this_thread::sleep_for(std::chrono::milliseconds(40));
      return std::nullopt;
    };
    // A window of its own, since the file system is given at construction. It is declared after
    // files and so is destroyed before it.
    TForm1 slowed(nullptr, files);
    slowed.setPrompts(prompts);
    slowed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slowed));
    // Attached after the wait for exposure, so the paints that first showed the window before then
    // are not counted.
    PaintWatch watch(*slowed.ProgressBar1);
    // The call returns only when the pass is over, so the paints counted by the next line came
    // while it ran. No answer is queued, because the target does not exist yet and nothing is
    // asked.
    QVERIFY(slowed.sifrele(dir / "in", dir / "out", "k"));
    QVERIFY2(watch.paints >= 3, qPrintable(QString::number(watch.paints)));
    QVERIFY(watch.highest_value > 0);
  }

  void aPassThroughTheWindowAsksAndReports() {
    zelvo::testing::TempDir dir;
    const std::string data = zelvo::testing::random_bytes(3 * 131072 + 5);
    write_file(dir / "in", data);
    write_file(dir / "out", "old");
    const QString question = "Hedef dosya zaten mevcut.Dosyanin üzerine yazilsin mi ?";

    // Closing the box (neither button) and No both refuse.
    for (int refusal : {int(QDialog::Rejected), int(QMessageBox::No), int(QMessageBox::Cancel)}) {
      // One answer is queued for each round. Whatever the refusal, the pass must return false and
      // leave the old target's bytes alone.
      prompts->then([refusal](QDialog&) { return refusal; });
      QVERIFY(!form->sifrele(dir / "in", dir / "out", "k"));
      QCOMPARE(read_file(dir / "out"), std::string("old"));
    }
    const ShownDialog& asked = prompts->shown.back();
    QCOMPARE(asked.title, QString("Dikkat ! - Zelvo s Encoder"));
    QCOMPARE(asked.text, question);
    QCOMPARE(asked.icon, QMessageBox::NoIcon);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(asked.default_button, QMessageBox::Yes);
    QCOMPARE(asked.escape_button, QMessageBox::Cancel);

    // While the question shows, the bar already has the pass's range.
    int maximum_while_asked = -1;
    prompts->then([&](QDialog&) {
      maximum_while_asked = form->ProgressBar1->maximum();
      return int(QMessageBox::Yes);
    });
    QVERIFY(form->sifrele(dir / "in", dir / "out", "k"));
    // The data is 393221 bytes, three blocks of 131072 and 5 bytes over, and the range is 4: the
    // short rest counts as a step of its own.
    QCOMPARE(maximum_while_asked, 4);
    QCOMPARE(read_file(dir / "out"), zelvo::testing::xor_reference(data, "k"));
    QCOMPARE(form->ProgressBar1->maximum(), 4);
    // When the pass is done the position goes back to 0 while the range stays as the pass set it.
    QCOMPARE(form->ProgressBar1->value(), 0);
    QVERIFY(!form->StatusText->isVisible());
  }

  void inputDuringAPassIsSwallowedNotDeliveredLater() {
    zelvo::testing::TempDir dir;
    write_file(dir / "in", zelvo::testing::random_bytes(5 * 131072));
    // An existing target makes the pass ask its question, and the answer to it is the moment at
    // which the test posts its input.
    write_file(dir / "out", "old");
    form->Edit2->setFocus();
    prompts->then([&](QDialog&) {
      // Arrives while the pass holds the thread, after the question.
      const QPoint centre = form->button1->rect().center();
      // postEvent queues the event and returns at once, and Qt then owns and deletes it. A click
      // needs both the press and the release, at a point inside the button.
      QCoreApplication::postEvent(
          form->button1,
          new QMouseEvent(QEvent::MouseButtonPress, centre, form->button1->mapToGlobal(centre),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          form->button1,
          new QMouseEvent(QEvent::MouseButtonRelease, centre, form->button1->mapToGlobal(centre),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
      QCoreApplication::postEvent(form->Edit2,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
      QCoreApplication::postEvent(form, new QCloseEvent);
      // The title bar's close reaches the window system's window, not the widget.
      QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
      return int(QMessageBox::Yes);
    });
    QVERIFY(form->sifrele(dir / "in", dir / "out", "k"));
    // Delivers whatever is still queued. Without this, input that was merely held back until after
    // the pass would go unnoticed by the checks below.
    QCoreApplication::processEvents();

    QCOMPARE(prompts->shown.size(), std::size_t{1});  // the click opened no dialog
    QCOMPARE(form->Edit2->text(), QString());
    // Still visible, so neither close request, to the widget or to its native window, was carried
    // out.
    QVERIFY(form->isVisible());

    // Afterwards the window takes input again.
    QTest::keyClick(form->Edit2, Qt::Key_Y);
    // Exactly "y": an x delivered late would show here too.
    QCOMPARE(form->Edit2->text(), QString("y"));
  }
};

// Supplies main with an application object and runs the slots above. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"

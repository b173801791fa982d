// Choosing the source through the dialog and the overwrite box, as one
// table of event sequences and the state each one ends in.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "front/local_file.h"
#include "paths/path_text.h"
#include "tests/temp_dir.h"
#include "tests/ui/answered_window.h"
#include "ui/pass_input_guard.h"

// Drives the real window through clicks, keys and drag events, with queued answers in place of the
// modal dialogs, and then compares the stored paths with what the boxes show. QtTest runs the
// private slots as tests, and a slot ending in _data supplies the rows for the slot of the same
// name. Tests and table rows build a window and temporary folder of their own where state matters,
// so a choice made in one does not reach the next. An answer has to be queued before the click
// that needs it, since the click returns only after the dialog is done.
class SelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void transitions_data() {
    QTest::addColumn<QString>("steps");   // ';'-separated: confirm NAME, cancel, tick, type TEXT
    QTest::addColumn<QString>("source");  // relative to the folder; "" for none
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<bool>("edit2_enabled");
    QTest::addColumn<bool>("ticked");

    // Values are streamed in the order of the addColumn calls and must match their types; a bare
    // literal arrives as a QString.
    QTest::newRow("no source, tick") << "tick"
                                     << ""
                                     << ""
                                     << "" << true << true;
    QTest::newRow("no source, tick, untick") << "tick;untick"
                                             << ""
                                             << ""
                                             << "" << true << false;
    QTest::newRow("no source, confirm") << "confirm in.bin"
                                        << "in.bin"
                                        << "in.bin"
                                        << "in.bin.zvx" << true << false;
    // A tick made before there is a source changes nothing but the tick itself: the confirmed file
    // still gets the default name and Edit2 stays enabled, although the box ends ticked.
    QTest::newRow("ticked, confirm: tick has no effect") << "tick;confirm in.bin"
                                                         << "in.bin"
                                                         << "in.bin"
                                                         << "in.bin.zvx" << true << true;
    // With no earlier choice to fall back on, a cancel empties Edit2, so the typed "foo" does not
    // survive.
    QTest::newRow("no source, cancel clears a typed name") << "type foo;cancel"
                                                           << ""
                                                           << ""
                                                           << "" << true << false;
    QTest::newRow("ticked, cancel") << "tick;type foo;cancel"
                                    << ""
                                    << ""
                                    << "" << true << true;
    QTest::newRow("default, confirm another") << "confirm in.bin;type foo;confirm two.dat"
                                              << "two.dat"
                                              << "two.dat"
                                              << "two.dat.zvx" << true << false;
    // Cancelling keeps in.bin as the source but still rewrites Edit2, so the typed "foo" gives way
    // to in.bin.zvx.
    QTest::newRow("default, cancel applies the earlier choice again")
        << "confirm in.bin;type foo;cancel"
        << "in.bin"
        << "in.bin"
        << "in.bin.zvx" << true << false;
    // With a source present, the tick puts the source's own name in Edit2 and disables the box, so
    // the target cannot be edited while overwriting.
    QTest::newRow("default, tick: overwrite") << "confirm in.bin;tick"
                                              << "in.bin"
                                              << "in.bin"
                                              << "in.bin" << false << true;
    // The typed name is not remembered across overwrite: "foo" becomes in.bin on the tick and
    // in.bin.zvx on the untick.
    QTest::newRow("overwrite, untick: default name afresh") << "confirm in.bin;type foo;tick;untick"
                                                            << "in.bin"
                                                            << "in.bin"
                                                            << "in.bin.zvx" << true << false;
    // Overwrite outlasts a new choice: Edit2 follows to two.dat without an extension and stays
    // disabled. The tick alone does not decide this, as a tick that came before the first source
    // leaves the default name.
    QTest::newRow("overwrite, confirm another") << "confirm in.bin;tick;confirm two.dat"
                                                << "two.dat"
                                                << "two.dat"
                                                << "two.dat" << false << true;
    QTest::newRow("overwrite, cancel") << "confirm in.bin;tick;cancel"
                                       << "in.bin"
                                       << "in.bin"
                                       << "in.bin" << false << true;
    QTest::newRow("default ticked, untick") << "tick;confirm in.bin;untick"
                                            << "in.bin"
                                            << "in.bin"
                                            << "in.bin.zvx" << true << false;
    // Toggling with a source present is what brings overwrite on: the first tick had no effect,
    // the untick leaves in.bin.zvx, and the second tick gives in.bin.
    QTest::newRow("default ticked, untick and tick: overwrite") << "tick;confirm in.bin;untick;tick"
                                                                << "in.bin"
                                                                << "in.bin"
                                                                << "in.bin" << false << true;
    // A cancel does not turn the earlier ineffective tick into overwrite: the box stays ticked,
    // Edit2 stays enabled and the default name returns.
    QTest::newRow("default ticked, cancel") << "tick;confirm in.bin;type foo;cancel"
                                            << "in.bin"
                                            << "in.bin"
                                            << "in.bin.zvx" << true << true;
    // The extension is appended without regard to one already there, so the source in.bin.zvx
    // leads to in.bin.zvx.zvx.
    QTest::newRow("an encoded file gets a second extension") << "confirm in.bin.zvx"
                                                             << "in.bin.zvx"
                                                             << "in.bin.zvx"
                                                             << "in.bin.zvx.zvx" << true << false;
    // "<short>" is a marker, not expected text: the shortened form depends on where the temporary
    // folder lies, so transitions() computes it.
    QTest::newRow("a deep path is shortened in the source box only")
        << "confirm a/b/c/in.bin"
        << "a/b/c/in.bin"
        << "<short>"
        << "in.bin.zvx" << true << false;
  }

  void transitions() {
    QFETCH(QString, steps);
    QFETCH(QString, source);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    QFETCH(bool, edit2_enabled);
    QFETCH(bool, ticked);

    zelvo::testing::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    // Only folders are made, not the files the rows name. The queued answers return Accepted
    // without running the dialog, so a source is taken here by name alone.
    std::filesystem::create_directories(dir.path() / "a/b/c");
    AnsweredWindow window;
    TForm1& form = window.form;
    QueuedPrompts& prompts = window.prompts;

    for (const QString& step : steps.split(';')) {
      // Everything after the first space: "confirm in.bin" gives "in.bin", and "cancel" gives an
      // empty string.
      const QString argument = step.section(' ', 1);
      if (step.startsWith("confirm")) {
        prompts.then(QueuedPrompts::choose(folder + "/" + argument));
        QTest::mouseClick(form.button1, Qt::LeftButton);
      } else if (step == "cancel") {
        prompts.then(QueuedPrompts::cancel());
        QTest::mouseClick(form.button1, Qt::LeftButton);
      } else if (step == "tick" || step == "untick") {
        // Both words make the same click; which way it toggles depends on the steps before, and
        // the ticked column checks where it ends.
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
      } else if (step.startsWith("type")) {
        // Selecting first makes the keys replace the default name instead of adding to it. A
        // "type" step has to come while Edit2 is enabled, as a disabled box takes no keys.
        form.Edit2->selectAll();
        QTest::keyClicks(form.Edit2, argument);
      }
    }

    const QString full = source.isEmpty() ? QString() : folder + "/" + source;
    QCOMPARE(QString::fromStdString(form.Kaynak_Yolu), full);
    // Hedef_Yolu follows the source even in the overwrite rows: with in.bin chosen and Edit2
    // showing "in.bin", it still ends in in.bin.zvx.
    QCOMPARE(QString::fromStdString(form.Hedef_Yolu), full.isEmpty() ? QString() : full + ".zvx");
    // The box shows the display form of the path, whatever TMPDIR's depth;
    // a path three folders deeper is always shortened.
    const QString shown = QString::fromStdString(zelvo::Yol_Kisalt(full.toStdString()));
    // For a row with a source, the edit1 column only says that the box is not empty; the text
    // compared is the one Yol_Kisalt makes from the full path.
    QCOMPARE(form.Edit1->text(), edit1.isEmpty() ? edit1 : shown);
    if (edit1 == "<short>") {
      QVERIFY(shown.contains("/...../"));
      QVERIFY(shown.endsWith("/c/in.bin"));
    }
    QCOMPARE(form.Edit2->text(), edit2);
    // Given their whole text, both show its head.
    QCOMPARE(form.Edit1->cursorPosition(), 0);
    QCOMPARE(form.Edit2->cursorPosition(), 0);
    QCOMPARE(form.Edit2->isEnabled(), edit2_enabled);
    QCOMPARE(form.CheckBox1->isChecked(), ticked);
    // A dialog that opened without a queued answer would have been counted here, so this shows
    // that no step raised an extra question or error.
    QCOMPARE(prompts.unanswered, 0);
  }

  void theDialogIsSetUpAndOpensOnTheLastConfirmedPath() {
    zelvo::testing::TempDir dir;
    const QString first = QString::fromStdString(dir / "Makefile");
    AnsweredWindow window;
    TForm1& form = window.form;
    QueuedPrompts& prompts = window.prompts;
    // The second time a name is typed, then abandoned: the third opening
    // shows the confirmed one again.
    prompts.then(QueuedPrompts::choose(first)).then([](QDialog& dialog) {
      // The edit is found by Qt's internal object name, which exists only in Qt's own dialog, not
      // in a native one.
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText("abandoned");
      return int(QDialog::Rejected);
    });
    prompts.then([](QDialog& dialog) {
      const QString name = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
      // The result carries the check out of the lambda, where QCOMPARE cannot be used because it
      // returns without a value. The right name is rejected and leaves the source alone; a wrong
      // one is accepted and so changes Kaynak_Yolu, which the comparison after the clicks catches.
      return int(name == "Makefile" ? QDialog::Rejected : QDialog::Accepted);
    });
    for (int press = 0; press < 3; ++press) QTest::mouseClick(form.button1, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(form.Kaynak_Yolu), first);

    // Centred across the window's screen, a third of the free height above.
    const QRect free = form.screen()->availableGeometry();
    const QRect placed = form.OpenDialog1->frameGeometry();
    // For example, a 640x480 dialog on a free area of 1920x1080 at the origin belongs at x = (1920
    // - 640) / 2 = 640 and y = (1080 - 480) / 3 = 200.
    QCOMPARE(placed.x(), free.x() + (free.width() - placed.width()) / 2);
    QCOMPARE(placed.y(), free.y() + (free.height() - placed.height()) / 3);

    // The third opening, as recorded before its answer ran.
    const ShownDialog& opened = prompts.shown.back();
    QCOMPARE(opened.title, QString("Zelvo s Encoder"));
    QCOMPARE(opened.preselected, QStringList{first});
    QCOMPARE(opened.file_mode, QFileDialog::AnyFile);
    QVERIFY(opened.options & QFileDialog::DontUseNativeDialog);
    // One filter, shown as "Tüm dosya türleri (*.*)", matching names without a dot too.
    QCOMPARE(opened.name_filters.size(), 1);
    QVERIFY(opened.options & QFileDialog::HideNameFilterDetails);
    QCOMPARE(opened.filter_shown, QString("Tüm dosya türleri (*.*)"));
    // Takes the pattern between the last parenthesis pair: a filter ending in "(*)" yields "*",
    // which matches Makefile, while "*.*" would not.
    QVERIFY(QDir::match(opened.name_filters.front().section('(', -1).chopped(1), "Makefile"));
  }

  // One local file dropped from a file manager is taken as if confirmed in
  // the dialog; several, a folder, a remote address are refused (the
  // cursor shows it), and so is any drop during a pass.
  void aDroppedFileIsChosenAndOtherDropsAreRefused() {
    zelvo::testing::TempDir dir;
    const std::string odd = dir / "x\xe7.bin";  // not valid UTF-8
    zelvo::testing::write_file(dir / "a.txt", "a");
    zelvo::testing::write_file(dir / "b.txt", "b");
    zelvo::testing::write_file(odd, "odd");
    // Encodes the raw bytes, so the byte E7 travels as %E7. Building the URL from a QString would
    // already have replaced that byte, and the name could not be recovered exactly.
    const auto url = [](const std::string& path) {
      return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
    };
    struct Row {
      const char* what;
      QList<QUrl> urls;
      std::string taken;  // "" when refused
    };
    // The third row's URL holds the replacement character, a name no file here has. It must still
    // lead to the file whose shown name is that text, so the path taken is the one with the
    // original byte.
    const Row rows[] = {
        {"one file", {url(dir / "a.txt")}, dir / "a.txt"},
        {"a name that is not UTF-8", {url(odd)}, odd},
        {"that name rebuilt from its text", {url(dir / "x\xef\xbf\xbd.bin")}, odd},
        {"two files", {url(dir / "a.txt"), url(dir / "b.txt")}, ""},
        {"a folder", {url(dir.path().string())}, ""},
        {"a remote file", {QUrl("https://example.org/a.txt")}, ""},
        {"on another host",
         {QUrl::fromEncoded("file://otherhost" + url(dir / "a.txt").path().toUtf8())},
         ""},
        {"on this host by name",
         {QUrl::fromEncoded("file://localhost" + url(dir / "a.txt").path().toUtf8())},
         dir / "a.txt"},
        {"on this host by name in capitals",
         {QUrl::fromEncoded("file://LOCALHOST" + url(dir / "a.txt").path().toUtf8())},
         dir / "a.txt"},
        {"a relative path", {QUrl::fromEncoded("file:a.txt")}, ""},
        {"another scheme's local path", {QUrl::fromEncoded("trash:///a.txt")}, ""},
        {"a name holding NUL", {QUrl::fromEncoded(url(dir / "a.txt").toEncoded() + "%00.pdf")}, ""},
    };
    for (const Row& row : rows) {
      // A new window for each row starts with an empty source, which lets a refused drop be
      // checked as a Kaynak_Yolu that is still "".
      AnsweredWindow window;
      TForm1& form = window.form;
      QMimeData data;
      data.setUrls(row.urls);
      QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(&form, &enter);
      QCOMPARE(enter.isAccepted(), !row.taken.empty());
      QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
      // Cleared before sending, so an accepted state afterwards can come only from the window's
      // handling of the drop.
      drop.setAccepted(false);
      QCoreApplication::sendEvent(&form, &drop);
      QCOMPARE(drop.isAccepted(), !row.taken.empty());
      QCOMPARE(form.Kaynak_Yolu, row.taken);
      if (!row.taken.empty()) QCOMPARE(form.Hedef_Yolu, row.taken + ".zvx");
    }

    AnsweredWindow window;
    QMimeData data;
    data.setUrls({url(dir / "a.txt")});
    {
      // The braces limit the guard's life to this drop. The same URL is accepted in the first row
      // of the table, so the guard is what makes the difference here.
      const PassInputGuard during_a_pass(window.form);
      QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(&window.form, &drop);
    }
    QCOMPARE(window.form.Kaynak_Yolu, std::string());
  }

  // A dropped name holding NUL would be cut at it, to the name of another
  // file: dropped, then the password and Sifrele with Yes to any question,
  // it must leave that file as it was. The drop is refused, so nothing runs.
  void aDroppedNameHoldingNulLeavesTheFileItNamesUpToTheNulAlone() {
    zelvo::testing::TempDir dir;
    const std::string thesis = dir / "thesis.odt";
    zelvo::testing::write_file(thesis, "my thesis");
    AnsweredWindow window;
    TForm1& form = window.form;
    // Enough agreement for a pass to go ahead: if the drop were taken, a question about
    // overwriting would not stop the damage this test looks for.
    for (int i = 0; i < 3; ++i) window.prompts.then(QueuedPrompts::press(QMessageBox::Yes));
    QMimeData data;
    // The decoded name is thesis.odt, a NUL and .pdf; a C function given it would stop at the NUL
    // and open thesis.odt.
    data.setUrls({QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(thesis).toPercentEncoding("/") + "%00.pdf")});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&form, &drop);

    form.TabbedNotebook1->setCurrentIndex(0);
    QTest::keyClicks(form.Edit3, "k");
    QTest::keyClicks(form.Edit6, "k");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The file is checked before the events' states, so a failure reports damage to it first.
    QVERIFY(std::filesystem::exists(thesis));
    QCOMPARE(zelvo::testing::read_file(thesis), std::string("my thesis"));
    // One entry means the thesis alone: no encoded file and no temporary file was left beside it.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    QVERIFY(!enter.isAccepted());
    QVERIFY(!drop.isAccepted());
    QCOMPARE(form.Kaynak_Yolu, std::string());
    QVERIFY(window.prompts.shown.empty());  // no question, no error, no success
  }

  // A name with NUL that the dialog returns is not taken, as after a
  // cancel, and the error box says why.
  void aChosenNameHoldingNulIsRefused() {
    zelvo::testing::TempDir dir;
    const QString first = QString::fromStdString(dir / "in.bin");
    zelvo::testing::write_file(dir / "in.bin", "x");
    AnsweredWindow window;
    TForm1& form = window.form;
    window.prompts.then(QueuedPrompts::choose(first));
    QTest::mouseClick(form.button1, Qt::LeftButton);
    window.prompts.then([&](QDialog& dialog) {
      // Set as text because a NUL cannot be typed; a QString holds it as an ordinary character, so
      // it reaches the code that reads the dialog's result.
      dialog.findChild<QLineEdit*>("fileNameEdit")->setText(first + QChar(u'\0') + ".pdf");
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(form.button1, Qt::LeftButton);
    // Two file dialogs and the error box. The error box has no answer queued, so it is rejected
    // and counted as unanswered, but it is still recorded.
    QCOMPARE(window.prompts.shown.size(), std::size_t{3});
    QCOMPARE(window.prompts.shown.back().text, QString("Invalid filename."));
    QCOMPARE(window.prompts.shown.back().icon, QMessageBox::Critical);
    // The earlier choice survives the refusal, in the source path as well as in the target box.
    QCOMPARE(QString::fromStdString(form.Kaynak_Yolu), first);
    QCOMPARE(form.Edit2->text(), QString("in.bin.zvx"));
  }

  // The model finds a file again by the text the dialog shows of its
  // name: its own decoding of a name's bytes must be Qt's.
  void theModelShowsANameAsQtDoes() {
    // Well-formed names stand beside stray bytes, cut-off sequences and other invalid UTF-8,
    // because decoders differ in how many replacement characters they give for a bad sequence. One
    // character too many or too few would keep a name from being found by its text.
    for (const char* bytes : {"plain.txt", "şifre €", "a\xe7.b", "\xe2\x82", "\xe2\x82x",
                              "\xf0\x9f\x98", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                              "\xff\xfe", "\xe2\x28\xa1", "\x80\x80", "\xf0\x9f\x94\x91"}) {
      QCOMPARE(QString::fromStdString(zelvo::shown_name(bytes)), QFile::decodeName(bytes));
    }
  }

  // A full path typed into the real dialog and confirmed with Enter is
  // taken, whatever folders its beginning names on the way.
  void aTypedPathIsConfirmedWithEnter_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"dst", "k3", "big", "d/dst", "report.pdf"})
      QTest::newRow(name) << name;
  }
  void aTypedPathIsConfirmedWithEnter() {
    QFETCH(QString, name);
    zelvo::testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "d");
    // The files include neighbours that could mislead completion: dst.zvx begins with dst, and
    // d/dst repeats a name from the folder above.
    for (const char* file : {"dst", "dst.zvx", "k3", "big", "d/dst", "report.pdf"}) {
      zelvo::testing::write_file(dir / file, "x");
    }
    const QString path = QString::fromStdString(dir / name.toStdString());
    AnsweredWindow window;
    TForm1& form = window.form;
    for (int time = 0; time < 2; ++time) {  // the second time the dialog opens on a choice
      window.prompts.then([&](QDialog& dialog) {
        // Queued before exec() is called, so it runs inside the dialog's own event loop, once the
        // dialog is up. The references stay valid because the answer does not return until that
        // loop ends.
        QTimer::singleShot(0, &dialog, [&] {
          auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
          edit->clear();
          QTest::keyClicks(edit, path);
          QTest::keyClick(edit, Qt::Key_Return);
          // If Enter did not close the dialog, this does; otherwise exec() would wait for input
          // that never comes.
          if (dialog.isVisible()) dialog.reject();
        });
        // Unlike the other answers, this one runs the dialog for real, so its own handling of
        // Enter and of the typed path decides the result.
        return dialog.exec();
      });
      QTest::mouseClick(form.button1, Qt::LeftButton);
      QCOMPARE(QString::fromStdString(form.Kaynak_Yolu), path);
    }
  }
};

// Q_OBJECT in a .cpp file needs moc's output included in that same file, so the include below has
// to stay and to match the file's name.
QTEST_MAIN(SelectionTest)
#include "selection_test.moc"

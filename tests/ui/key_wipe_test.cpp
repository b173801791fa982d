// After a pass through the window, no copy of the key is left in the
// program's memory: heap, stacks (the pass's exited threads' too) or
// anything else it can write. The boxes hold the typed text in their own
// (two-byte) form, which a search for the key's bytes does not match.
#include <QTest>
#include <string>

#include "tests/posix/memory_scan.h"
#include "tests/temp_dir.h"
#include "tests/ui/answered_window.h"

using zelvo::testing::copies_of;
using zelvo::testing::flipped;
using zelvo::testing::kFlippedParts;

class KeyWipeTest : public QObject, private WithAnsweredWindow {
  Q_OBJECT

 private slots:
  void noCopyOfTheKeyOutlivesThePass() {
    if (!zelvo::testing::kMemorySearchable) QSKIP("a sanitizer's runtime keeps memory of its own");
    open_window();
    zelvo::testing::TempDir dir;
    const std::string source = dir / "zeros";  // encoded, zeros are the key itself
    zelvo::testing::write_file(source, std::string(5 * 131072 + 3, '\0'));
    form->open_source(source);
    const std::pair<QLineEdit*, QLineEdit*> pairs[] = {
        {form->Edit3, form->Edit6}, {form->Edit4, form->Edit7}, {form->Edit5, form->Edit8}};
    for (int i = 0; i < 3; ++i) {
      const QString part = QString::fromLatin1(flipped(kFlippedParts[i]).c_str());
      pairs[i].first->setText(part);
      pairs[i].second->setText(part);
    }
    prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(prompts->shown.back().text, QString("Sifreleme islemi basariyla tamamlandi."));
    const std::vector<std::string> found =
        copies_of(kFlippedParts[0] + kFlippedParts[1] + kFlippedParts[2]);
    std::string where;
    for (const std::string& place : found) where += place + "\n";
    QVERIFY2(found.empty(), where.c_str());
    close_window();
  }
};

QTEST_MAIN(KeyWipeTest)
#include "key_wipe_test.moc"

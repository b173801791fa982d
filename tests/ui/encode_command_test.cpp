// The action button: when it does nothing, when it refuses, what key and
// destination it builds; then the whole job as a user does it.
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/ui/answered_window.h"
#include "tests/ui/keyboard.h"

using zelvo::testing::read_file;
using zelvo::testing::write_file;
using zelvo::testing::xor_reference;
namespace fs = std::filesystem;

namespace {

const QString kDiffer = "Sifre bölümleri farkli ! Sifrelerinizi kontrol edin.";
const QString kSuccess = "Sifreleme islemi basariyla tamamlandi.";

}  // namespace

class EncodeCommandTest : public QObject, private WithAnsweredWindow {
  Q_OBJECT

 private slots:
  void init() {
    open_window();
    data = zelvo::testing::random_bytes(200000, 11);
    source = dir / "in.bin";
    write_file(source, data);
  }
  void cleanup() {
    close_window();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
  }

  void readyTestAndPairCheck_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("edit2");  // "<default>" keeps the default name
    QTest::addColumn<QStringList>("upper");
    QTest::addColumn<QStringList>("lower");
    QTest::addColumn<QString>("outcome");  // "nothing", "differ", or the key

    const QString d = "<default>";
    QTest::newRow("no file chosen")
        << false << "out" << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << "nothing";
    QTest::newRow("destination emptied")
        << true << "" << QStringList{"a", "", ""} << QStringList{"a", "", ""} << "nothing";
    QTest::newRow("only Edit3 filled")
        << true << d << QStringList{"a", "", ""} << QStringList{"", "", ""} << "nothing";
    QTest::newRow("one side of pair 2 with pair 1 complete")
        << true << d << QStringList{"a", "b", ""} << QStringList{"a", "", ""} << "differ";
    QTest::newRow("case differs") << true << d << QStringList{"abc", "", ""}
                                  << QStringList{"abC", "", ""} << "differ";
    QTest::newRow("trailing space differs")
        << true << d << QStringList{"abc", "", ""} << QStringList{"abc ", "", ""} << "differ";
    QTest::newRow("pair 3 differs")
        << true << d << QStringList{"a", "b", "c"} << QStringList{"a", "b", "x"} << "differ";
    QTest::newRow("part 3 alone") << true << d << QStringList{"", "", "zz9"}
                                  << QStringList{"", "", "zz9"} << "zz9";
    QTest::newRow("parts 1 and 3")
        << true << d << QStringList{"one", "", "3"} << QStringList{"one", "", "3"} << "one3";
    QTest::newRow("parts 1, 2, 3")
        << true << d << QStringList{"a", "bc", "def"} << QStringList{"a", "bc", "def"} << "abcdef";
  }

  void readyTestAndPairCheck() {
    QFETCH(bool, chosen);
    QFETCH(QString, edit2);
    QFETCH(QStringList, upper);
    QFETCH(QStringList, lower);
    QFETCH(QString, outcome);

    if (chosen) choose(source);
    if (edit2 != "<default>") form->Edit2->setText(edit2);
    const QList<QLineEdit*> boxes{form->Edit3, form->Edit4, form->Edit5,
                                  form->Edit6, form->Edit7, form->Edit8};
    for (int i = 0; i < 3; ++i) {
      boxes[i]->setText(upper[i]);
      boxes[i + 3]->setText(lower[i]);
    }
    const std::size_t before = prompts->shown.size();
    if (outcome != "nothing" && outcome != "differ")
      prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);

    const std::size_t boxes_shown = prompts->shown.size() - before;
    if (outcome == "nothing") {
      QCOMPARE(boxes_shown, std::size_t{0});
      QVERIFY(!fs::exists(source + ".zvx"));
    } else if (outcome == "differ") {
      QCOMPARE(boxes_shown, std::size_t{1});
      QCOMPARE(prompts->shown.back().text, kDiffer);
      QCOMPARE(prompts->shown.back().title, QString("Zelvo s Encoder"));
      QCOMPARE(prompts->shown.back().icon, QMessageBox::NoIcon);
      QVERIFY(!fs::exists(source + ".zvx"));
    } else {
      QCOMPARE(prompts->shown.back().text, kSuccess);
      QCOMPARE(read_file(source + ".zvx"), xor_reference(data, outcome.toStdString()));
    }
    // The command changes no box.
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(boxes[i]->text(), upper[i]);
      QCOMPARE(boxes[i + 3]->text(), lower[i]);
    }
  }

  void destinationIsTheSourceFolderAndTheBoxText() {
    fs::create_directory(dir.path() / "sub");
    struct Case {
      QString edit2;
      std::string written;
    };
    for (const Case& c :
         {Case{"out.bin", dir / "out.bin"}, Case{"sub/out.bin", dir / "sub/out.bin"},
          Case{"çıktı.bin", dir / "çıktı.bin"}}) {
      choose(source);
      form->Edit2->setText(c.edit2);
      password("k");
      prompts->then(QueuedPrompts::press(QMessageBox::Ok));
      QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
      QCOMPARE(read_file(c.written), xor_reference(data, "k"));
    }
    QCOMPARE(read_file(source), data);
  }

  void wholeJobThroughTheWindow() {
    choose(source);
    // Page "Sifre", then the password typed key by key, Turkish letters and all.
    QTest::mouseClick(form->TabbedNotebook1->tabBar(), Qt::LeftButton, {},
                      form->TabbedNotebook1->tabBar()->tabRect(0).center());
    QCOMPARE(form->TabbedNotebook1->currentIndex(), 0);
    const QString part1 = "şifreğı", part3 = "İüöç";
    const std::pair<QLineEdit*, QString> typing[] = {
        {form->Edit3, part1}, {form->Edit6, part1}, {form->Edit5, part3}, {form->Edit8, part3}};
    for (const auto& [box, text] : typing) type_text(box, text);
    const std::string key =
        "\xfe"
        "ifre\xf0\xfd"
        "\xdd\xfc\xf6\xe7";  // Windows-1254

    prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(prompts->shown.back().text, kSuccess);
    const std::string encoded = xor_reference(data, key);
    QCOMPARE(read_file(source + ".zvx"), encoded);

    // Again: the output exists now, and No leaves it as it is.
    write_file(source + ".zvx", "kept");
    prompts->then(QueuedPrompts::press(QMessageBox::No));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(prompts->shown.back().title, QString("Dikkat ! - Zelvo s Encoder"));
    QCOMPARE(read_file(source + ".zvx"), std::string("kept"));

    // On the character page the button reads " Çevir " and does the same.
    QTest::mouseClick(form->TabbedNotebook1->tabBar(), Qt::LeftButton, {},
                      form->TabbedNotebook1->tabBar()->tabRect(1).center());
    QCOMPARE(form->BitBtn1->text(), QString(" Çevir "));
    // Yes over a longer output leaves none of its tail.
    write_file(source + ".zvx", std::string(data.size() + 4000, 'x'));
    prompts->then(QueuedPrompts::press(QMessageBox::Yes))
        .then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(read_file(source + ".zvx"), encoded);

    // Overwrite: the source itself is encoded, and a second pass decodes it.
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
    QCOMPARE(form->Edit2->text(), QString("in.bin"));
    prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(read_file(source), encoded);
    prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(read_file(source), data);
    QCOMPARE(prompts->unanswered, 0);
    QCOMPARE(prompts->shown.back().text, kSuccess);
  }

  // A name whose bytes are not UTF-8 keeps them, chosen from the command
  // line or the dialog: the default output, and the source itself in
  // place; two such names never meet in one output. A name typed into
  // Hedef is the text's.
  void aNameThatIsNotUtf8KeepsItsBytes() {
    const std::string first = dir / "k\375z.bin";
    const std::string second = dir / "k\376z.bin";
    const std::string alone = dir / "own/k\375z.bin";  // no other name there shows alike
    fs::create_directory(dir / "own");
    write_file(first, "first");
    write_file(second, "second");
    write_file(alone, "first");
    for (const bool from_dialog : {false, true}) {
      for (const std::string& name :
           from_dialog ? std::vector{alone} : std::vector{first, second}) {
        from_dialog ? choose_shown(name) : form->open_source(name);
        QCOMPARE(form->Kaynak_Yolu, name);
        password("k");
        prompts->then(QueuedPrompts::press(QMessageBox::Ok));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QCOMPARE(read_file(name + ".zvx"), xor_reference(name == second ? "second" : "first", "k"));
        fs::remove(name + ".zvx");
      }
    }
    // Two names that show alike cannot be told apart by the dialog's text.
    choose_shown(first);
    QCOMPARE(form->Kaynak_Yolu, QFile::encodeName(QFile::decodeName(first.c_str())).toStdString());

    form->open_source(first);
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
    password("k");
    prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(read_file(first), xor_reference("first", "k"));
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);

    form->open_source(first);
    form->Edit2->setText("typed.bin");
    prompts->then(QueuedPrompts::press(QMessageBox::Ok));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(read_file(dir / "typed.bin"), "first");
    // Nothing was written under a name rebuilt from the text.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      QVERIFY2(entry.path().string().find("\xef\xbf\xbd") == std::string::npos,
               entry.path().c_str());
    }
  }

  // The code page's table is the model's (tests/front); here: the boxes
  // take no character outside it, typed or pasted.
  void passwordBoxesRefuseCharactersOutsideTheCodePage() {
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{
             form->Edit3, form->Edit4, form->Edit5, form->Edit6, form->Edit7, form->Edit8}) {
      type_text(box, "ał");
      QCOMPARE(box->text(), QString("a"));
      box->insert("bł");  // as a paste: the whole insertion is refused
      QCOMPARE(box->text(), QString("a"));
      box->insert("ğ");
      QCOMPARE(box->text(), QString("ağ"));
    }
  }

 private:
  // Chosen in the dialog by the text it shows.
  void choose_shown(const std::string& path) {
    prompts->then(QueuedPrompts::choose(QFile::decodeName(path.c_str())));
    QTest::mouseClick(form->button1, Qt::LeftButton);
  }
  void choose(const std::string& path) {
    prompts->then(QueuedPrompts::choose(QString::fromStdString(path)));
    QTest::mouseClick(form->button1, Qt::LeftButton);
  }
  void password(const QString& text) {
    form->Edit3->setText(text);
    form->Edit6->setText(text);
  }

  zelvo::testing::TempDir dir;
  std::string data;
  std::string source;
};

QTEST_MAIN(EncodeCommandTest)
#include "encode_command_test.moc"

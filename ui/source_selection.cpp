// Choosing the source file and settling the destination name.
#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>

#include "engine/io_error.h"
#include "paths/path_text.h"
#include "ui/encode_unit1.h"
#include "ui/local_file.h"

namespace {

QString shown(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// While a path is typed, the dialog selects each folder that the text
// names on the way ("/tmp", then "/tmp/d"); that stale selection outranks
// the typed file, disables Open and makes Enter merely enter the folder.
// A typed path is the user's choice, so it drops the selection.
void typed_paths_win(QFileDialog& dialog) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!name) return;
  QObject::connect(name, &QLineEdit::textEdited, &dialog, [&dialog](const QString& text) {
    if (!text.contains(QLatin1Char('/'))) return;
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
      if (view->selectionModel() && (view->objectName() == QLatin1String("listView") ||
                                     view->objectName() == QLatin1String("treeView"))) {
        view->selectionModel()->clearSelection();
      }
    }
  });
}

// A box given its whole text shows its head: the caret stands at the start.
void set_whole_text(QLineEdit& box, const QString& text) {
  box.setText(text);
  box.setCursorPosition(0);
}

// The dialog knows names only as text, and a name whose bytes are not
// UTF-8 does not come back from its text.
std::string chosen_file(const QString& chosen) {
  return named_by_its_text(QFile::encodeName(chosen).toStdString());
}

// Centred on the window's screen across, with one third of the free height
// above it.
void place_on_screen(QFileDialog& dialog, const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  if (!dialog.testAttribute(Qt::WA_Resized)) dialog.resize(dialog.sizeHint());
  const QSize size = dialog.frameGeometry().size();
  dialog.move(free.x() + (free.width() - size.width()) / 2,
              free.y() + (free.height() - size.height()) / 3);
}

}  // namespace

void TForm1::button1Click(QObject*) {
  if (!OpenDialog1) {
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOptions(QFileDialog::DontUseNativeDialog);  // its widgets exist from here on
    typed_paths_win(*OpenDialog1);
  }
  OpenDialog1->setWindowTitle(QStringLiteral("Zelvo s Encoder"));
  // Shown as "Tüm dosya türleri (*.*)" but matching every name, with a dot
  // or without, as "*.*" does where the filter comes from.
  OpenDialog1->setNameFilter(QStringLiteral("Tüm dosya türleri (*.*) (*)"));
  OpenDialog1->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->selectFile(shown(dialog_file_name_));
  place_on_screen(*OpenDialog1, *this);

  const int result = prompts_->exec(*OpenDialog1);
  // Enter typed while the name completion list is open accepts the dialog
  // but would leave the list floating over the window.
  for (auto* completer : OpenDialog1->findChildren<QCompleter*>()) completer->popup()->hide();
  // A name holding NUL names no file (cut at the NUL it would name another
  // one): it is not taken, as after a cancel, and the error box says so.
  bool refused = false;
  if (result == QDialog::Accepted) {
    const QStringList chosen = OpenDialog1->selectedFiles();
    if (!chosen.isEmpty() && chosen.front().contains(QChar(u'\0'))) {
      refused = true;
    } else if (!chosen.isEmpty()) {
      dialog_file_name_ = chosen_file(chosen.front());
    }
  }
  apply_source();
  if (refused) throw zelvo::IoError(kInvalidFilename);
}

void TForm1::open_source(const std::string& path) {
  dialog_file_name_ = path;
  apply_source();
}

// The dialog's file name (the last path confirmed) becomes the source.
void TForm1::apply_source() {
  Kaynak_Yolu = dialog_file_name_;
  if (!Kaynak_Yolu.empty()) Hedef_Yolu = Kaynak_Yolu + ".zvx";
  set_whole_text(*Edit1, shown(zelvo::Yol_Kisalt(Kaynak_Yolu)));
  show_destination_name(zelvo::Dosya_Adi(Edit2->isEnabled() ? Hedef_Yolu : dialog_file_name_));
}

void TForm1::show_destination_name(const std::string& name) {
  destination_name_ = name;
  set_whole_text(*Edit2, shown(name));
}

std::string TForm1::destination_name() const {
  // The name as the program put it there keeps its bytes; one the user
  // typed is the text's.
  if (Edit2->text() == shown(destination_name_)) return destination_name_;
  return QFile::encodeName(Edit2->text()).toStdString();
}

void TForm1::CheckBox1Click(QObject*) {
  if (Edit1->text().isEmpty()) return;
  if (CheckBox1->isChecked()) {
    show_destination_name(zelvo::Dosya_Adi(Kaynak_Yolu));
    Edit2->setEnabled(false);
  } else {
    if (!Kaynak_Yolu.empty()) show_destination_name(zelvo::Dosya_Adi(Kaynak_Yolu + ".zvx"));
    Edit2->setEnabled(true);
  }
}

// The open-file dialog, as the window model asks for it.
#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>

#include "front/file_dialog_place.h"
#include "ui/encode_unit1.h"
#include "ui/prompts.h"
#include "ui/qt_front.h"

namespace {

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

void place_on_screen(QFileDialog& dialog, const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  if (!dialog.testAttribute(Qt::WA_Resized)) dialog.resize(dialog.sizeHint());
  const QSize size = dialog.frameGeometry().size();
  const zelvo::Point at = zelvo::file_dialog_place(
      {free.x(), free.y(), free.width(), free.height()}, size.width(), size.height());
  dialog.move(at.x, at.y);
}

}  // namespace

std::optional<std::string> QtFront::choose_file(const zelvo::FileChoice& choice) {
  QFileDialog*& dialog = window_.OpenDialog1;
  // Made by the first "Dosya Ac...": building it costs a third of start-up.
  if (!dialog) {
    dialog = new QFileDialog(&window_);
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    dialog->setOptions(QFileDialog::DontUseNativeDialog);  // its widgets exist from here on
    typed_paths_win(*dialog);
  }
  dialog->setWindowTitle(QString::fromStdString(choice.title));
  // "*.*" matches every name where the filter comes from, with a dot or
  // without: shown as it is, "*" does the matching.
  const QString pattern = choice.filter_pattern == "*.*"
                              ? QStringLiteral("*")
                              : QString::fromStdString(choice.filter_pattern);
  dialog->setNameFilter(QString::fromStdString(choice.filter_name) + QStringLiteral(" (") +
                        pattern + u')');
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->selectFile(QFile::decodeName(QByteArray::fromStdString(choice.initial)));
  place_on_screen(*dialog, window_);

  const int result = prompts_->exec(*dialog);
  // Enter typed while the name completion list is open accepts the dialog
  // but would leave the list floating over the window.
  for (auto* completer : dialog->findChildren<QCompleter*>()) completer->popup()->hide();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // The dialog knows names only as text; the model finds a name whose
  // bytes are not UTF-8 again from it.
  return QFile::encodeName(chosen.front()).toStdString();
}

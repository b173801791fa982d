/*
 * Prepares the text and title of an error box and shows it through Prompts.
 */
#include "ui/error_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "ui/prompts.h"

QString error_box_text(const QString& message) {
  // So "Hata" becomes "Hata." and "Hata!" stays, as the code of "!" is below that of the full
  // stop.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

QString application_title(const QString& program_path) {
  QString title = QFileInfo(program_path).fileName();
  // For example, "MyTool.v2.exe" is cut to "MyTool" and becomes "Mytool".
  title.truncate(title.indexOf(u'.') < 0 ? title.size() : title.indexOf(u'.'));
  return title.left(1) + title.mid(1).toLower();
}

void show_error_box(Prompts& prompts, QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, application_title(QCoreApplication::applicationFilePath()),
                  error_box_text(message), QMessageBox::Ok, parent);
  prompts.exec(box);
}
